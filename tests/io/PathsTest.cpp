#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/io/Log.h"
#include "engine/io/Paths.h"
#include "tests/io/Scratch.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {
// Restores an environment variable after the test.
struct EnvGuard {
  std::string name;
  // Empty means the variable was not set, which is restored by unsetting it and not by setting it
  // to "".
  std::optional<std::string> old;
  explicit EnvGuard(std::string n) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
  }
  void Set(const std::string& v) { ::setenv(name.c_str(), v.c_str(), 1); }
  void Unset() { ::unsetenv(name.c_str()); }
  ~EnvGuard() { old ? Set(*old) : Unset(); }
};
}  // namespace

TEST(Paths, FollowsXdgThenHomeAndCreatesFolders) {
  Scratch s;
  EnvGuard home("HOME"), data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME"), st("XDG_STATE_HOME"),
      cache("XDG_CACHE_HOME");
  home.Set((s.dir / "home").string());
  data.Set((s.dir / "xdg-data").string());
  config.Set((s.dir / "xdg-config").string());
  st.Set((s.dir / "xdg-state").string());
  cache.Set((s.dir / "xdg-cache").string());
  struct Case {
    fs::path (*dir)();
    const char* xdg;       // folder under s.dir while the variable is set
    const char* fallback;  // under $HOME once it is not
  };
  const Case cases[] = {{&Paths::DataDir, "xdg-data", ".local/share"},
                        {&Paths::StateDir, "xdg-state", ".local/state"},
                        {&Paths::CacheDir, "xdg-cache", ".cache"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg);
    EXPECT_EQ(c.dir(), s.dir / c.xdg / "vireon");
    EXPECT_TRUE(fs::is_directory(s.dir / c.xdg / "vireon"));
  }
  // The configuration folder is only named: a run that writes no configuration leaves none.
  EXPECT_EQ(Paths::ConfigDir(), s.dir / "xdg-config" / "vireon");
  EXPECT_FALSE(fs::exists(s.dir / "xdg-config"));

  for (auto* g : {&data, &st, &cache}) g->Set("relative/ignored");  // XDG values must be absolute
  config.Unset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fallback);
    EXPECT_EQ(c.dir(), s.dir / "home" / c.fallback / "vireon");
    EXPECT_TRUE(fs::is_directory(s.dir / "home" / c.fallback / "vireon"));
  }
  EXPECT_EQ(Paths::ConfigDir(), s.dir / "home" / ".config/vireon");
  EXPECT_FALSE(fs::exists(s.dir / "home" / ".config"));

  // Removed while running: made again on the next call.
  fs::remove_all(s.dir / "home");
  EXPECT_TRUE(fs::is_directory(Paths::DataDir()));
}

TEST(Paths, OverrideWinsAndLogFileLandsInIt) {
  Scratch s;
  Paths::SetDataDir(s.dir / "run");
  EXPECT_EQ(Paths::DataDir(), s.dir / "run");
  // --data-dir keeps the whole run in one folder: state and caches too.
  EXPECT_EQ(Paths::StateDir(), s.dir / "run");
  EXPECT_EQ(Paths::CacheDir(), s.dir / "run");
  const fs::path logFile = Paths::StartLogFile();
  EXPECT_EQ(logFile, s.dir / "run" / "log.txt");
  log::Info("日志写入文件");
  log::SetFile({});
  std::ifstream in(logFile);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find("日志写入文件"), std::string::npos);
  Paths::SetDataDir({});
  EXPECT_NE(Paths::DataDir(), s.dir / "run");
}
