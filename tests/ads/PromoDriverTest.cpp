// The promotion list against the real content server: a good list with its pictures, and
// hostile lists. Whatever the server sends, the game keeps running, says what it refused in
// one line, and writes nothing outside its cache folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "DriverRun.h"
#include "TestServers.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// `installed` is pasted into a JSON array as it stands, so the caller supplies the quotes and any
// commas; empty gives []. `base` must come without a closing slash, because "/Promotion/" is
// appended.
std::string Config(const std::string& dir, const std::string& base,
                   const std::string& installed = "") {
  const std::string file = dir + "/../" + fs::path(dir).filename().string() + ".config.json";
  std::ofstream(file) << R"({"promotionServer": ")" << base << R"(/Promotion/",
    "desktop": {"adLoadDelayMs": 0, "installedApps": [)"
                      << installed << "]}}";
  return "--level Minuet --config '" + file + "'";
}

// Searches from the end, so it stops at the newest dump. Without a match the result is a JSON
// null, and looking up a key in the caller's const copy then throws, which fails the test.
json LastDump(const DriverRun& run, const char* key) {
  for (auto it = run.lines.rbegin(); it != run.lines.rend(); ++it) {
    json j = json::parse(*it, nullptr, false);
    if (j.is_object() && j.contains(key)) return j;
  }
  return {};
}

// Nothing is escaped: names, paths and titles reach the XML byte for byte, as the hostile cases
// need. The gif and banner paths are fixed and valid, so a case varies only the package name, icon
// path and title.
std::string Gift(const std::string& pkg, const std::string& icon = "V2/icons/orbithop.png",
                 const std::string& title = "App") {
  return "<gift><title>" + title + "</title><info>i</info><packagename>" + pkg +
         "</packagename><icon_imagePath>" + icon +
         "</icon_imagePath><icon_gifPath>V2/icons/orbithop.gif"
         "</icon_gifPath><icon_bannerPath>V2/icons/orbithop_banner.png</icon_bannerPath></gift>";
}

// Every file under `root`, relative.
std::vector<std::string> Files(const fs::path& root) {
  // With an error code, a missing `root` gives the end iterator and therefore an empty list
  // instead of an exception.
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).string());
  return out;
}

}  // namespace

// The first await covers the list, the second the pictures requested by the two fetches. The fetch
// indexes count the apps left after the installed one is removed.
TEST(PromoDriver, ListAndPicturesFromTheHostInstalledAppsLeftOut) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  const std::string dir = FreshDataDir("promo_good");
  auto run = RunDriver(
      "ad promo await 10\nad promo fetch 0\nad promo fetch 1\nad promo await 10\ndump promo\n", dir,
      Config(dir, server->base(), R"("com.vireon.tilegarden")"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const json promo = LastDump(run, "apps");
  ASSERT_EQ(promo["apps"].size(), 2u) << promo.dump();  // the installed one never appears
  EXPECT_EQ(promo["apps"][0]["packageName"], "com.vireon.orbithop");
  EXPECT_EQ(promo["apps"][1]["packageName"], "com.vireon.papercomet");
  const fs::path cache = fs::path(dir) / "Promotion" / "savePath";
  for (const char* f :
       {"Game.xml", "com.vireon.orbithop_icon_.bytes", "com.vireon.orbithop_gif_.bytes",
        "com.vireon.orbithop_banner_.bytes", "com.vireon.papercomet_icon_.bytes"})
    EXPECT_TRUE(fs::exists(cache / f)) << f;
  // The cached picture is the file as served.
  EXPECT_EQ(
      nettest::ReadAll(cache / "com.vireon.orbithop_icon_.bytes"),
      nettest::ReadAll(fs::path(VIREON_BINARY_DIR) / "server/Promotion/V2/icons/orbithop.png"));
}

TEST(PromoDriver, HostileListsAreRefusedSafely) {
  std::string many;
  // Every entry has its own valid name, so neither the name check nor a duplicate could explain
  // the cut from 10,000 to 50.
  for (int i = 0; i < 10000; ++i) many += Gift("com.example.app" + std::to_string(i));
  struct Case {
    std::string name, xml;
    // How many entries must survive. A bad package name costs the entry, a bad picture path does
    // not: of "../../evil" and com.ok.one with "../../../evil.png", the second stays, giving 1.
    size_t apps;
  };
  // The length 7 in the NUL case matters, since without it the string would end at "com.a". The
  // large title is 10 << 20 = 10485760 bytes and costs the whole list, while broken XML keeps the
  // complete entry before the break.
  const std::vector<Case> cases = {
      {"names with ../",
       "<gifts>" + Gift("../../evil") + Gift("com.ok.one", "../../../evil.png") + "</gifts>", 1},
      {"absolute paths",
       "<gifts>" + Gift("/tmp/evil") + Gift("com.ok.two", "/etc/passwd") + "</gifts>", 1},
      {"a NUL byte",
       "<gifts>" + Gift(std::string("com.a\0b", 7)) + Gift("com.ok.three") + "</gifts>", 1},
      {"reserved and odd names",
       "<gifts>" + Gift("CON") + Gift("nul.txt") + Gift("a\\b") + Gift("c:x") + "</gifts>", 0},
      {"a 10 MB field",
       "<gifts>" + Gift("com.big.one", "V2/icons/orbithop.png", std::string(10u << 20, 'x')) +
           "</gifts>",
       0},
      {"10,000 entries", "<gifts>" + many + "</gifts>", 50},
      {"broken XML", "<gifts>" + Gift("com.ok.first") + "<gift><title>half", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::TempDir root;
    fs::create_directories(root.path() / "Promotion/V2/icons");
    nettest::WriteAll(root.path() / "Promotion/V2/GameAndroid.xml", c.xml);
    // One real picture is served, so the entries with a proper icon path have something to
    // download.
    fs::copy_file(fs::path(VIREON_BINARY_DIR) / "server/Promotion/V2/icons/orbithop.png",
                  root.path() / "Promotion/V2/icons/orbithop.png");
    auto server = nettest::StartContentServer(root.path());
    const std::string dir = FreshDataDir("promo_hostile");
    auto run = RunDriver(
        "ad promo await 20\nad promo fetch 0\nad promo fetch 1\nad promo await 20\nframes 2\ndump "
        "promo\n",
        dir, Config(dir, server->base()));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json promo = LastDump(run, "apps");
    EXPECT_EQ(promo["apps"].size(), c.apps);
    // Everything the game wrote is in its cache folder, the analytics file, the save or the log.
    for (const auto& f : Files(dir)) {
      // rfind(..., 0) == 0 is a starts-with test. The search for ".." is needed as well, since a
      // path can begin with the cache folder and still climb out of it.
      const bool inCache =
          f.rfind("Promotion/savePath/", 0) == 0 && f.find("..") == std::string::npos;
      const bool known = f == "prefs.json" || f == "log.txt" || f.rfind("analytics", 0) == 0;
      EXPECT_TRUE(inCache || known) << f;
    }
    // Files looks only below the data folder, so these two places outside it are checked by name.
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "evil"));
    EXPECT_FALSE(fs::exists("/tmp/evil"));
    // One line says what was refused (or why the list was not used).
    size_t lines = 0;
    // Moving on by one character after each hit makes the search count every occurrence.
    for (size_t p = 0; (p = run.errors.find("promotion list", p)) != std::string::npos; ++p)
      ++lines;
    // The bound matters most for the 10,000 entries, which must not produce a message each. The
    // oversized list already fails as a download, so a different message is expected there.
    if (c.name != "a 10 MB field")
      EXPECT_LE(lines, 1u) << run.errors.substr(0, 2000);
    else
      EXPECT_NE(run.errors.find("down fail:"), std::string::npos);
  }
}

// The settings, exit and more-games panels show the promotion widget in each entry, with the
// icon fetched from the host (a picture of its own per app), the animated icon and the "new"
// badge; a tap on an entry opens the store page and takes the badge away.
TEST(PromoDriver, PanelsShowFetchedIconsInTheirEntries) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  struct Case {
    const char* panel;
    std::string open;
    size_t widgets;
    std::string tap = "";  // then a tap on the first entry
  };
  const Case cases[] = {
      {"SetPanel", "panel show SETPANEL\nframes 2\nclick UIManager/SetPanel/root/MoreBtn\n", 3},
      {"MoreGamePanel", "panel show MOREGAMEPANEL\n", 3,
       "click UIManager/MoreGamePanel/root/grid/item\nframes 2\ndump promo\n"},
      // before rating: one banner, its picture in the entry's place
      {"ExitPanel", "panel show EXITPANEL\n", 1,
       "click UIManager/ExitPanel/root/banner0/touchArea\nframes 2\ndump promo\ndump links\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    const std::string dir = FreshDataDir(std::string("promo_panels_") + c.panel);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string seed = dir + ".seed.json", config = dir + ".config.json";
    std::ofstream(seed) << json({{"Vireon2_0530",
                                  json({{"newPlayer", false}, {"SignRate", {now}}}).dump()}})
                               .dump();
    std::ofstream(config) << R"({"promotionServer": ")" << server->base()
                          << R"(/Promotion/", "desktop": {"adLoadDelayMs": 0, "adFillRate": 0}})";
    std::string script = "boot fill 0\nawait panel MainPanel 20\n";
    script += c.open;
    script += "frames 3\nad promo await 10\nframes 3\ndump promo\n";
    script += c.tap;
    auto run = RunDriver(script, dir, "--seed-prefs '" + seed + "' --config '" + config + "'");
    std::vector<json> dumps;
    for (const auto& l : run.lines)
      if (json j = json::parse(l, nullptr, false); j.is_object() && j.contains("widgets"))
        dumps.push_back(std::move(j));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_FALSE(dumps.empty());
    const json promo = dumps[0];
    std::vector<json> shown;
    for (const auto& w : promo["widgets"])
      if (w["path"].get<std::string>().find(c.panel) != std::string::npos) shown.push_back(w);
    ASSERT_EQ(shown.size(), c.widgets) << promo.dump();
    std::set<std::string> icons;
    for (size_t i = 0; i < shown.size(); ++i) {
      const json& w = shown[i];
      EXPECT_EQ(w["index"], int(i));
      EXPECT_EQ(w["package"], promo["apps"][i]["packageName"]);
      EXPECT_FALSE(w["icon"].get<std::string>().empty()) << w.dump();
      EXPECT_FALSE(w["gif"].get<std::string>().empty()) << w.dump();
      EXPECT_EQ(w["newBadge"], true);
      EXPECT_EQ(w["alpha"], 1.0);
      // Only the exit panel's entries are banners.
      EXPECT_EQ(w["banner"].get<std::string>().empty(), std::string(c.panel) != "ExitPanel")
          << w.dump();
      icons.insert(w["icon"].get<std::string>());
    }
    EXPECT_EQ(icons.size(), shown.size());  // no two entries share a picture
    if (c.tap.empty()) continue;
    ASSERT_EQ(dumps.size(), 2u);
    int fresh = 0;
    for (const auto& w : dumps[1]["widgets"])
      if (w["path"].get<std::string>().find(c.panel) != std::string::npos)
        fresh += w["newBadge"].get<bool>() ? 1 : 0;
    EXPECT_EQ(fresh, int(c.widgets) - 1);  // the first app was opened
    if (std::string(c.panel) != "ExitPanel") continue;
    // The panel's own handler opens the store page; the widget only marks the app seen.
    const json links = LastDump(run, "links");
    size_t opened = 0;
    for (const auto& l : links["links"])
      if (l.dump().find("com.vireon.orbithop") != std::string::npos) ++opened;
    EXPECT_EQ(opened, 1u) << links.dump();
  }
}
