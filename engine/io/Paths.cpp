#include "engine/io/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>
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
  state().dataOverride = dir.empty() ? dir : fs::absolute(dir);
}

fs::path ConfigDir() {
  std::lock_guard lock(state().mutex);
  if (!state().configOverride.empty()) return ensure(state().configOverride);
  return ensure(xdg("XDG_CONFIG_HOME", ".config") / "vireon");
}

void SetConfigDir(const fs::path& dir) {
  std::lock_guard lock(state().mutex);
  state().configOverride = dir.empty() ? dir : fs::absolute(dir);
}

fs::path StartLogFile() {
  fs::path file = DataDir() / "log.txt";
  log::SetFile(file);
  return file;
}

}  // namespace eng::Paths
