/*
 * Checks the game's fixed tables and how its host settings are put together from a configuration
 * file, options and built-in defaults. Most tests write a small file into a scratch folder, call
 * Setup, then read the result through static accessors; others hand JSON text straight to
 * ParseHostSettings and inspect the returned value. Setup replaces settings shared by the whole
 * process, so a test has to call it before reading them. Warnings are checked through the recent
 * log, which is cleared just before the call under test.
 */
#include "game/core/GameConfig.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/io/Log.h"

namespace vireon {
namespace {

namespace fs = std::filesystem;

// Wipes the folder before making it again, so files from an earlier run cannot affect the result.
// Two tests must not use the same name, or one would delete the other's files.
fs::path Scratch(const char* name) {
  fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-scratch" / "core" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(GameConfigTest, TablesIndexedByLevelId) {
  EXPECT_EQ(GameConfig::LevelCount(), 6);
  EXPECT_EQ(GameConfig::LevelIdOf("City"), 3);
  // An unknown name gives -1, which must not be used as an index into the tables.
  EXPECT_EQ(GameConfig::LevelIdOf("Nowhere"), -1);
  // Lower-casing keeps the spaces of the content file names.
  EXPECT_EQ(GameConfig::ContentFileName(2), "love story");
  EXPECT_EQ(GameConfig::ContentFileName(5), "sailor adventures");
  // With six levels counted from 0, the last id is 5; an id one past it gives an empty name.
  EXPECT_EQ(GameConfig::ContentFileName(6), "");
  // The table is flat with three entries to a row: row 4, entry 2 is index 4 * 3 + 2 = 14.
  EXPECT_EQ(GameConfig::Respawns[4 * 3 + 2], 128208);
  EXPECT_EQ(GameConfig::AuditionNames[4], "DragonQuest");
  EXPECT_EQ(GameConfig::CubeColors[9], "#FF7640");
  EXPECT_EQ(GameConfig::Skins[10], "Plane");
}

TEST(GameConfigTest, HostsFromTheConfigurationFile) {
  const fs::path dir = Scratch("config");
  {
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // Setup reads it. The values mix good and unusable ones to show that each key is judged
    // separately.
    std::ofstream(dir / "config.json") << R"({
      "contentServer": "https://content.example.test",
      "documentHost": "https://docs.example.test/",
      "promotionServer": "ftp://not-http/",
      "probeSites": ["https://a.test", "https://b.test", "https://c.test", "https://d.test"],
      "ads": {"bannerId": "banner-7", "rewardedId": 5}
    })";
  }
  eng::log::ClearRecent();
  GameConfig::Setup({.dataDir = dir / "data", .configFile = dir / "config.json"});
  // The content server was written without a final slash and gains one, so that paths can be
  // appended directly.
  EXPECT_EQ(GameConfig::scenelistURL(), "https://content.example.test/Vireon2/");
  EXPECT_EQ(GameConfig::versionURL(),
            "https://content.example.test/Vireon2/1.0.3/VireonVersion.json");
  // The document host goes the other way: its final slash is removed.
  EXPECT_EQ(GameConfig::hosts().documentHost, "https://docs.example.test");
  EXPECT_EQ(GameConfig::hosts().promotionServer, HostSettings{}.promotionServer);  // kept default
  EXPECT_EQ(GameConfig::hosts().probeSites[3], "https://d.test");
  EXPECT_EQ(GameConfig::hosts().ads.bannerId, "banner-7");
  // The file gives a number where text is expected, so this identifier keeps its default while
  // bannerId beside it is still read.
  EXPECT_EQ(GameConfig::hosts().ads.rewardedId, AdIdentifiers{}.rewardedId);
  const std::string data = (dir / "data").generic_string();
  EXPECT_EQ(GameConfig::saveDataURL(), data + "/SaveData/");
  EXPECT_EQ(GameConfig::versionPatch(), data + "/SaveData/QuenlorLineVersion.json");

  bool warned = false;
  for (const auto& line : eng::log::Recent())
    warned |= line.find("\"promotionServer\" is not an http(s) URL") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(GameConfigTest, LocalDefaultsWithoutAFile) {
  const fs::path dir = Scratch("defaults");
  GameConfig::Setup({.dataDir = dir, .configFile = dir / "absent.json"});
  EXPECT_EQ(GameConfig::scenelistURL(), "http://127.0.0.1:8080/Vireon2/");
  for (const auto& site : GameConfig::hosts().probeSites)
    EXPECT_TRUE(site.find("127.0.0.1") != std::string::npos ||
                site.find("localhost") != std::string::npos);
  // A content URL given as an option needs no configuration file, and it gains the final slash
  // too.
  GameConfig::Setup({.dataDir = dir, .contentUrl = "http://127.0.0.1:9123"});
  EXPECT_EQ(GameConfig::versionURL(), "http://127.0.0.1:9123/Vireon2/1.0.3/VireonVersion.json");
  // Malformed text: defaults, one line said so.
  const HostSettings h = GameConfig::ParseHostSettings("{not json", "test");
  EXPECT_EQ(h.contentServer, HostSettings{}.contentServer);
}

TEST(GameConfigTest, ExplicitConfigThatIsNoFileFallsBackWithAWarning) {
  const fs::path dir = Scratch("not-a-file");
  fs::create_directories(dir / "config.json");  // a folder where the file should be
  const fs::path fifo = dir / "fifo.json";
  // No writer opens this pipe, so Setup has to find out that it is not a regular file before
  // opening it; otherwise the test would hang rather than fail.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // a reader that opened it would block
  for (const fs::path& file : {dir / "config.json", fifo}) {
    // Cleared for each path, so the warning found below belongs to this round.
    eng::log::ClearRecent();
    GameConfig::Setup({.dataDir = dir, .configFile = file});
    EXPECT_EQ(GameConfig::hosts().contentServer, HostSettings{}.contentServer);
    bool warned = false;
    for (const auto& line : eng::log::Recent())
      warned |= line.find("config " + file.string() +
                          ": cannot be read, using the local defaults") != std::string::npos;
    EXPECT_TRUE(warned) << file;
  }
}

// Lines of the recent log that contain `text`.
int LogLinesWith(const std::string& text) {
  int n = 0;
  // Each comparison adds 0 or 1, so a line that holds the text twice still counts once.
  for (const auto& line : eng::log::Recent()) n += line.find(text) != std::string::npos;
  return n;
}

TEST(GameConfigTest, UnknownKeysAreNamedOnceWithTheNearestKnownOne) {
  eng::log::ClearRecent();
  const HostSettings h = GameConfig::ParseHostSettings(
      R"({"contentServr": "http://a.test/", "promotionServer": "http://p.test/",
          "ads": {"bannerID": "x"}, "desktop": {"adFilRate": 0.5}, "keys": {"tapp": ["Space"]},
          "Colour": 1})",
      "test");
  EXPECT_EQ(h.contentServer, HostSettings{}.contentServer);  // the misspelt key is not read
  // A misspelt key does not spoil its neighbours: the known key in the same object is read.
  EXPECT_EQ(h.promotionServer, "http://p.test/");
  // Nested keys are reported with their section and a dot. Letter case matters: bannerID is
  // unknown although it differs from bannerId only in case.
  const std::pair<const char*, const char*> cases[] = {{"contentServr", "contentServer"},
                                                       {"ads.bannerID", "ads.bannerId"},
                                                       {"desktop.adFilRate", "desktop.adFillRate"},
                                                       {"keys.tapp", "keys.tap"}};
  for (const auto& [unknown, known] : cases)
    EXPECT_EQ(LogLinesWith(std::string("unknown key \"") + unknown +
                           "\", ignored (did you mean \"" + known + "\"?)"),
              1)
        << unknown;
  // Four from the cases above plus "Colour" make five.
  EXPECT_EQ(LogLinesWith("unknown key"), 5);  // "Colour" gets its line too; known keys none
}

TEST(GameConfigTest, ABrokenFileIsReportedOnce) {
  const fs::path dir = Scratch("broken");
  // The text stops after a comma with the object still open. The content server before that point
  // is well formed, yet it is not used: a file that does not parse is dropped whole.
  std::ofstream(dir / "bad.json") << R"({"contentServer": "http://a.test/",)";
  eng::log::ClearRecent();
  GameConfig::Setup({.dataDir = dir, .configFile = dir / "bad.json"});
  EXPECT_EQ(GameConfig::hosts().contentServer, HostSettings{}.contentServer);
  // Counting the file name and the reason separately catches a second message about the same
  // failure, whichever of the two it repeats.
  EXPECT_EQ(LogLinesWith("bad.json"), 1);
  EXPECT_EQ(LogLinesWith("not a JSON object, using the local defaults"), 1);
}

TEST(GameConfigTest, KeyBindings) {
  const HostSettings h = GameConfig::ParseHostSettings(
      R"({"keys": {"tap": ["Space", "Return"], "back": "Escape", "b": [7]}})", "test");
  // The list keeps its order, and the unusable entries beside it do not stop it from being read.
  EXPECT_EQ(h.keys.tap, (std::vector<std::string>{"Space", "Return"}));
  EXPECT_TRUE(h.keys.back.empty()) << "not a list: the default stays";
  EXPECT_TRUE(h.keys.b.empty()) << "not names: the default stays";
}

}  // namespace

// Where the level packages come from: the command line, then the file, then the packages
// shipped with the game, then the local default; the boot line says which and why.
TEST(GameConfigTest, ContentSourcePrecedence) {
  const fs::path dir = Scratch("source");
  const fs::path shipped = dir / "server";
  fs::create_directories(shipped);
  {
    std::ofstream(dir / "host.json") << R"({"contentServer": "https://cdn.example.org"})";
    std::ofstream(dir / "other.json") << R"({"documentHost": "https://docs.example.org"})";
    std::ofstream(dir / "bad.json") << R"({"contentServer": "ftp://example.org/"})";
  }
  const std::string local = "file://" + shipped.generic_string() + "/";
  struct Case {
    const char* name;
    const char* config;      // file in dir, "" none
    std::string contentUrl;  // --content-url
    bool withShipped;
    std::string server;
    std::string why;  // in the boot line
    bool isLocal;
  };
  const std::vector<Case> cases = {
      {"the shipped packages when nothing is chosen", "", "", true, local, "(the shipped packages)",
       true},
      {"a file without a content server", "other.json", "", true, local, "(the shipped packages)",
       true},
      {"a file that names one", "host.json", "", true, "https://cdn.example.org/",
       "\"contentServer\" in", false},
      {"a file whose one is no URL", "bad.json", "", true, local, "(the shipped packages)", true},
      {"the command line over the file", "host.json", "http://127.0.0.1:9123", true,
       "http://127.0.0.1:9123/", "(--content-url)", false},
      {"a folder on the command line", "", "file:///srv/vireon", true, "file:///srv/vireon/",
       "(--content-url)", true},
      {"nothing shipped, nothing chosen", "", "", false, HostSettings{}.contentServer,
       "local default", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameConfigOptions o;
    o.dataDir = dir;
    // A row without a file names one that does not exist, which leaves the choice to the other
    // sources.
    o.configFile = *c.config ? dir / c.config : dir / "absent.json";
    o.contentUrl = c.contentUrl;
    // Left unset otherwise, even though the folder exists on disk, so the last row falls through
    // to the built-in default.
    if (c.withShipped) o.shippedPackages = shipped;
    GameConfig::Setup(o);
    EXPECT_EQ(GameConfig::hosts().contentServer, c.server);
    // Plain joining works because the server in each row ends in a slash, including those given
    // without one.
    EXPECT_EQ(GameConfig::versionURL(), c.server + "Vireon2/1.0.3/VireonVersion.json");
    EXPECT_EQ(GameConfig::contentIsLocal(), c.isLocal);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the reason in brackets is checked separately below.
    EXPECT_EQ(GameConfig::contentSourceLine().rfind("content source: " + c.server + " (", 0), 0u)
        << GameConfig::contentSourceLine();
    EXPECT_NE(GameConfig::contentSourceLine().find(c.why), std::string::npos)
        << GameConfig::contentSourceLine();
  }
  // Settings outlive the test, so this puts the defaults back for whatever runs next in the same
  // process.
  GameConfig::Setup({.dataDir = dir, .configFile = dir / "absent.json"});
}

}  // namespace vireon
