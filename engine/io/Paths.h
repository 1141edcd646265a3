#pragma once
// Where the game keeps its data (save, downloads, caches, log) and its configuration.
#include <filesystem>
#include <string>
#include <vector>

namespace eng::Paths {

/// The data folder: the one given to SetDataDir, else $XDG_DATA_HOME/vireon, else
/// ~/.local/share/vireon. Created on first use (a failure is logged once and the path is still
/// returned). Thread-safe.
std::filesystem::path DataDir();
/// Overrides the data folder for this run (--data-dir). An empty path restores the default.
void SetDataDir(const std::filesystem::path& dir);

/// The state folder (log, crash reports): the data folder given to SetDataDir, else
/// $XDG_STATE_HOME/vireon, else ~/.local/state/vireon. Created on first use.
std::filesystem::path StateDir();
/// The cache folder (what can be fetched again, e.g. promotion pictures): the data folder given
/// to SetDataDir, else $XDG_CACHE_HOME/vireon, else ~/.cache/vireon. Created on first use.
std::filesystem::path CacheDir();

/// The configuration folder: SetConfigDir's, else $XDG_CONFIG_HOME/vireon, else
/// ~/.config/vireon. Not created here: only a writer of a configuration file makes it.
std::filesystem::path ConfigDir();
/// Overrides the configuration folder for this run. An empty path restores the default.
void SetConfigDir(const std::filesystem::path& dir);

/// The player's music folder, as xdg-user-dir finds it: $XDG_MUSIC_DIR when set (absolute),
/// else the XDG_MUSIC_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config), with
/// "$HOME" expanded; a line naming the home folder itself means none. Else ~/Music when it
/// exists. Empty when there is none. Never created.
std::filesystem::path MusicDir();
/// The XDG_MUSIC_DIR of a user-dirs.dirs text, "$HOME" replaced by `home`; empty when absent.
std::filesystem::path MusicDirFromUserDirs(const std::string& text,
                                           const std::filesystem::path& home);

/// Starts appending the engine log to "log.txt" in the state folder; call once at start-up,
/// after SetDataDir. Returns the log file's path.
std::filesystem::path StartLogFile();

/// The folder of the running executable (from /proc/self/exe); empty if it cannot be read.
std::filesystem::path ExecutableDir();

/// The folders of the shipped content, looked up from `exeDir` (default: ExecutableDir()) at
/// run time so that the game runs wherever it is installed:
/// - a build tree writes "content-roots.txt" beside each program: one folder per line,
///   relative to that file (the source tree's content/ and the generated one);
/// - an install keeps it all in <prefix>/share/vireon/content, the executable in <prefix>/bin.
/// Only existing folders are returned, in that order; empty when there is none.
std::vector<std::filesystem::path> ContentRoots(const std::filesystem::path& exeDir = {});

/// The folder of the shipped level packages (laid out as a content server serves them), looked
/// up like ContentRoots: the build tree's "packages-root.txt" beside the program, else
/// <prefix>/share/vireon/server. Empty when it does not exist.
std::filesystem::path ShippedPackages(const std::filesystem::path& exeDir = {});

}  // namespace eng::Paths
