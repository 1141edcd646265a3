/*
 * Works out folders from overrides, environment variables, fixed defaults and small text files
 * beside the executable or in the user's configuration. The data, state and cache getters follow
 * one path: under the state mutex they take the data override if there is one, else an XDG base
 * folder, and pass it through ensure, which tries to create it. An override affects later calls
 * only, so it has to be set before anything keeps a returned path, as the log does.
 */
#include "engine/io/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "engine/io/Log.h"

namespace eng::Paths {
namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex mutex;
  fs::path dataOverride;
  fs::path configOverride;
  std::set<fs::path> failed;  // folders whose creation failed, reported once
};

State& state() {
  static State s;
  return s;
}

// An unset or empty HOME falls back to the password database, and a user without an entry there to
// the temporary folder.
fs::path home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::temp_directory_path();
}

// The XDG rules ignore a relative value.
fs::path xdg(const char* var, const char* fallback) {
  if (const char* v = std::getenv(var); v && *v && fs::path(v).is_absolute()) return v;
  return home() / fallback;
}

// Call with the state mutex held, because the set of failed folders may be changed here.
fs::path ensure(const fs::path& dir) {
  // Checked every call: the folder may be removed while the game runs (tests, the player).
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return dir;
  fs::create_directories(dir, ec);
  if (ec && state().failed.insert(dir).second)
    log::Error("Paths: cannot create folder {}: {}", dir.string(), ec.message());
  return dir;
}

}  // namespace

fs::path DataDir() {
  std::lock_guard lock(state().mutex);
  if (!state().dataOverride.empty()) return ensure(state().dataOverride);
  return ensure(xdg("XDG_DATA_HOME", ".local/share") / "vireon");
}

void SetDataDir(const fs::path& dir) {
  std::lock_guard lock(state().mutex);
  // Made absolute now, so a later change of working directory does not move the folder; empty
  // stays empty, which the getters read as no override.
  state().dataOverride = dir.empty() ? dir : fs::absolute(dir);
}

fs::path StateDir() {
  std::lock_guard lock(state().mutex);
  if (!state().dataOverride.empty()) return ensure(state().dataOverride);
  return ensure(xdg("XDG_STATE_HOME", ".local/state") / "vireon");
}

fs::path CacheDir() {
  std::lock_guard lock(state().mutex);
  if (!state().dataOverride.empty()) return ensure(state().dataOverride);
  return ensure(xdg("XDG_CACHE_HOME", ".cache") / "vireon");
}

fs::path ConfigDir() {
  std::lock_guard lock(state().mutex);
  if (!state().configOverride.empty()) return state().configOverride;
  return xdg("XDG_CONFIG_HOME", ".config") / "vireon";
}

void SetConfigDir(const fs::path& dir) {
  std::lock_guard lock(state().mutex);
  state().configOverride = dir.empty() ? dir : fs::absolute(dir);
}

fs::path StartLogFile() {
  // StateDir locks the state mutex itself and that mutex is not recursive, so it must not be held
  // here.
  fs::path file = StateDir() / "log.txt";
  log::SetFile(file);
  return file;
}

fs::path ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

std::vector<fs::path> ContentRoots(const fs::path& exeDirIn) {
  const fs::path exeDir = exeDirIn.empty() ? ExecutableDir() : exeDirIn;
  std::vector<fs::path> roots;
  if (exeDir.empty()) return roots;
  std::error_code ec;
  auto add = [&](const fs::path& dir) {
    if (fs::is_directory(dir, ec)) roots.push_back(fs::weakly_canonical(dir, ec));
  };
  // A list that opens is final: even if none of its folders exist, the installed layout is not
  // tried. A line holding an absolute path replaces exeDir when joined.
  if (std::ifstream list(exeDir / "content-roots.txt"); list) {
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) add(exeDir / line);
    }
    return roots;
  }
  // An executable in /opt/game/bin gives /opt/game/share/vireon/content.
  add(exeDir.parent_path() / "share" / "vireon" / "content");
  return roots;
}

fs::path ShippedPackages(const fs::path& exeDirIn) {
  const fs::path exeDir = exeDirIn.empty() ? ExecutableDir() : exeDirIn;
  if (exeDir.empty()) return {};
  fs::path dir = exeDir.parent_path() / "share" / "vireon" / "server";
  if (std::ifstream list(exeDir / "packages-root.txt"); list) {
    std::string line;
    std::getline(list, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    dir = exeDir / line;
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return {};
  return fs::weakly_canonical(dir, ec);
}

fs::path MusicDirFromUserDirs(const std::string& text, const fs::path& homeDir) {
  std::istringstream in(text);
  std::string line;
  fs::path found;
  while (std::getline(in, line)) {
    // XDG_MUSIC_DIR="$HOME/Music" or an absolute path, in double quotes; the last line wins.
    const std::string key = "XDG_MUSIC_DIR=";
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string v = line.substr(at + key.size());
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
    // The length test rejects a lone quote, which would otherwise count as both the opening and
    // the closing one.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) {
      // Leading slashes go because joining an absolute path would discard homeDir: "$HOME/Music"
      // leaves "/Music", then "Music", and gives homeDir/Music.
      std::string rest = v.substr(5);
      while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
      // The empty path also clears a folder found on an earlier line.
      found = rest.empty() ? fs::path() : homeDir / rest;  // the home folder itself: disabled
    } else if (fs::path(v).is_absolute()) {
      found = v;
    }
  }
  return found;
}

fs::path MusicDir() {
  if (const char* v = std::getenv("XDG_MUSIC_DIR"); v && *v && fs::path(v).is_absolute()) return v;
  std::ifstream in(xdg("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    fs::path dir = MusicDirFromUserDirs(text.str(), home());
    if (!dir.empty()) return dir;
  }
  std::error_code ec;
  if (fs::is_directory(home() / "Music", ec)) return home() / "Music";
  return {};
}

}  // namespace eng::Paths
