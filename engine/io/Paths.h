#pragma once
// Where the game keeps its data (save, downloads, caches, log) and its configuration.
#include <filesystem>

namespace eng::Paths {

/// The data folder: the one given to SetDataDir, else $XDG_DATA_HOME/vireon, else
/// ~/.local/share/vireon. Created on first use (a failure is logged once and the path is still
/// returned). Thread-safe.
std::filesystem::path DataDir();
/// Overrides the data folder for this run (--data-dir). An empty path restores the default.
void SetDataDir(const std::filesystem::path& dir);

/// The configuration folder: SetConfigDir's, else $XDG_CONFIG_HOME/vireon, else
/// ~/.config/vireon. Created on first use.
std::filesystem::path ConfigDir();
/// Overrides the configuration folder for this run. An empty path restores the default.
void SetConfigDir(const std::filesystem::path& dir);

/// Starts appending the engine log to "log.txt" in the data folder; call once at start-up,
/// after SetDataDir. Returns the log file's path.
std::filesystem::path StartLogFile();

}  // namespace eng::Paths
