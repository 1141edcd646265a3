// The boot and the main panel through the real game, headless, with the content server on
// loopback (or a closed port for "no network").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "MenuRun.h"
#include "TestServers.h"

using namespace menutest;
namespace fs = std::filesystem;

namespace {

// Given to MakeGame as the base, it points every configured host at a port that refuses, so a case
// is offline without a word in its script.
const std::string kClosed = "http://127.0.0.1:1";  // nothing listens there

// Reads one field of the last session dump as JSON text: a null or absent field gives "null", a
// string keeps its quotes, and "" means that no session was dumped at all.
std::string Session(const DriverRun& run, const std::string& field) {
  auto s = Dumps(run, "bundleLength");
  return s.empty() ? "" : s.back()[field].dump();
}

// The parent folders are made first, since a fresh data folder need not have SaveData yet. The
// stream is a temporary, so the file is flushed and closed before the next statement, and thus
// before the driver starts.
void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

// What the boot does with the content version, the record and the first panel.
TEST(Boot, Table) {
  auto server = nettest::StartContentServer(VIREON_SERVER_DIR);
  struct Case {
    std::string name;
    json record;  // null: a first start
    bool online;
    std::string localVersion;  // "" for none
    // Gets the run for its dumps and log, the game for its folder, and the server for its request
    // log. A failed ASSERT in here leaves only this check, and the loop goes on to the next case.
    std::function<void(const DriverRun&, const Game&, nettest::TestServer&)> check;
  };
  const std::vector<Case> cases = {
      {"first start offline", nullptr, false, "",
       [](const DriverRun& run, const Game& g, nettest::TestServer&) {
         // The log line says the download failed and is left to the next start; exactly one means
         // that nothing logged it again within the 150 frames.
         EXPECT_EQ(Count(run.errors, "下载出错:等下次启动再下载"), 1u) << run.errors;
         auto rec = Dumps(run, "newPlayer");
         ASSERT_FALSE(rec.empty());
         EXPECT_TRUE(rec.back()["newPlayer"].get<bool>());
         auto p = Dumps(run, "curType");
         ASSERT_FALSE(p.empty());
         EXPECT_EQ(p.back()["curType"], "NoticePanel");
         // This is the text of a JSON null, not an empty result: the session was dumped but has no
         // table of content lengths, neither from the server nor from the folder.
         EXPECT_EQ(Session(run, "bundleLength"), "null");
       }},
      {"version mismatch", Returning(), true, "1.0.2",
       [](const DriverRun& run, const Game& g, nettest::TestServer& s) {
         // One deletion is logged for each of the six content files seeded below. Adding a file to
         // that list changes this count too.
         EXPECT_EQ(Count(run.errors, "删除本地资源: "), 6u) << run.errors;
         // 1.0.3 is the version of the content in VIREON_SERVER_DIR, so raising it there means
         // changing this line and the local version of the "equal versions" case.
         EXPECT_NE(run.errors.find("本地资源版本: 1.0.2 ,线上资源版本: 1.0.3"), std::string::npos);
         for (const char* f :
              {"minuet", "spring", "love story", "city", "dragon quest", "sailor adventures"})
           EXPECT_FALSE(fs::exists(g.dir + "/SaveData/" + f)) << f;
         EXPECT_GE(s.Count("VireonVersion.json"), 1u);  // the size request, then the file
         EXPECT_NE(Session(run, "bundleLength").find("spring"), std::string::npos);
       }},
      {"equal versions", Returning(), true, "1.0.3",
       [](const DriverRun& run, const Game& g, nettest::TestServer& s) {
         EXPECT_EQ(s.Count("VireonVersion.json"), 0u);
         EXPECT_TRUE(fs::exists(g.dir + "/SaveData/spring"));
         // 123 is the length seeded for spring in the local version file. Finding it shows that
         // the session's table came from the folder, in keeping with no request for the server's
         // file.
         EXPECT_NE(Session(run, "bundleLength").find("123"), std::string::npos);
       }},
      {"signed in today", Returning(), true, "",
       [](const DriverRun& run, const Game&, nettest::TestServer&) {
         auto p = Dumps(run, "curType");
         ASSERT_FALSE(p.empty());
         EXPECT_EQ(p.back()["curType"], "MainPanel");
       }},
      {"signed in yesterday", Returning({{"SignRate", {NowMs() - 86400000}}}), true, "",
       [](const DriverRun& run, const Game&, nettest::TestServer&) {
         auto p = Dumps(run, "curType");
         ASSERT_FALSE(p.empty());
         // The seeded stamp lies 86400000 ms, one day, before now, so the sign-in panel comes up
         // where the case above lands on the main panel.
         EXPECT_EQ(p.back()["curType"], "SignPanel");
       }},
      {"terms not accepted: no opening ad", Returning(), true, "",
       [](const DriverRun& run, const Game&, nettest::TestServer&) {
         // Only the opening words are searched, so the line counts as present whatever follows
         // them.
         EXPECT_EQ(run.errors.find("Try to show app open ads"), std::string::npos);
       }},
      {"terms accepted: the opening ad is tried", Returning({{"IsProtocol", true}}), true, "",
       [](const DriverRun& run, const Game&, nettest::TestServer&) {
         EXPECT_NE(run.errors.find(">>>>>>>>Try to show app open ads or inters.................."),
                   std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index comes from the address of c, which works only while c is a reference into the
    // vector. It names the folders boot0, boot1 and so on, free of the spaces and colons in the
    // case names.
    Game g = MakeGame("boot" + std::to_string(&c - cases.data()), c.record,
                      c.online ? server->base() : kClosed);
    // Old content is seeded only together with a version file, after MakeGame has made the folder
    // and before the driver boots from it.
    if (!c.localVersion.empty()) {
      WriteFile(g.dir + "/SaveData/QuenlorLineVersion.json",
                json({{"version", c.localVersion}, {"bundleLength", {{"spring", 123}}}}).dump());
      // These must be the same six names the mismatch case expects to be gone; the text "old" only
      // makes the files exist.
      for (const char* f :
           {"minuet", "spring", "love story", "city", "dragon quest", "sailor adventures"})
        WriteFile(g.dir + "/SaveData/" + f, "old");
    }
    auto run = RunDriver("boot fill 0\nframes 150\ndump panels\ndump session\ndump record\n", g.dir,
                         g.flags);
    // Unlike a failed check, a driver that did not exit cleanly ends the whole table here, as its
    // dumps could not be relied on.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    c.check(run, g, *server);
    // A fresh server per case, so its request log is the case's own.
    if (c.online) server = nettest::StartContentServer(VIREON_SERVER_DIR);
  }
}

// A new player lands in the waiting state of level 0 with the guide on and pays one energy.
TEST(MainPanel, NewPlayerWaitsOnLevelZero) {
  Game g = MakeGame("newplayer", json({{"newPlayer", true}}), kClosed);
  // A first start stops at the notice panel, so the script shows the main panel itself instead of
  // clicking through.
  auto run = RunDriver(
      "boot fill 0\nframes 150\npanel show MAINPANEL\nframes 5\ndump menu\ndump session\n"
      "dump record\n",
      g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto menu = Dumps(run, "panel");
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.back()["panel"]["state"], "waiting");
  EXPECT_EQ(menu.back()["curLevelID"], 0);
  auto session = Dumps(run, "OpenGuide");
  ASSERT_FALSE(session.empty());
  EXPECT_TRUE(session.back()["OpenGuide"].get<bool>());
  // The seeded record sets no Power, so 9 is the starting 10 less the one point paid for this run.
  EXPECT_EQ(Dumps(run, "Power").back()["Power"], 9);
}

// Offline, a new player's first run of level 0: the network watch fails its checks during the
// run, but nothing covers the running line; the network panel waits, shows once the run is
// over, and OK closes it (and it stays closed).
TEST(MainPanel, NothingCoversTheRunningLineOffline) {
  // A null record seeds nothing, so the game starts as on a new device and the script has to
  // accept the notice first.
  Game g = MakeGame("offline-run", json(), kClosed);
  std::string script =
      "net off\nboot fill 0\nawait panel NoticePanel 20\nframes 10\n"
      "click UIManager/NoticePanel/root/AcceptBtn\nawait panel MainPanel 10\nframes 200\n"
      "bot eye 1\nclick UIManager/MainPanel/HandNode\n";
  // Each pass dumps the panels and then the session, so entry i of both lists shows the same
  // second of the run.
  for (int i = 0; i < 60; ++i) script += "wait 1\ndump panels\ndump session\n";
  script +=
      "await panel SuccedPanel 30\nwait 2\ndump panels\n"
      "click UIManager/CheckNetPanel/root/btnOk\nwait 1\ndump panels\nwait 40\ndump panels\n"
      "dump ads\n";
  auto run = RunDriver(script, g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto panels = Dumps(run, "curType");
  auto sessions = Dumps(run, "bundleLength");
  // 60 samples during the run and 3 after it: index 60 once the result is up, 61 after OK, 62
  // another 40 seconds on. The sessions stop at 60.
  ASSERT_EQ(panels.size(), 63u);
  ASSERT_EQ(sessions.size(), 60u);
  auto active = [](const json& p) {
    std::vector<std::string> up;
    for (const auto& e : p["panels"])
      if (e["active"].get<bool>()) up.push_back(e["type"]);
    return up;
  };
  bool waited = false;
  for (int i = 0; i < 60; ++i) {
    const json& line = sessions[i]["line"];
    const std::string status = line["lineStatus"];
    // Without this, a run that had ended early or never begun could pass the test below with no
    // panel up.
    ASSERT_TRUE(status == "Move" || status == "Ending") << i << ": " << status;
    // The list must be empty, so even the main panel and the notice have to be gone while the line
    // runs.
    EXPECT_EQ(active(panels[i]), std::vector<std::string>{})
        << "at " << line["timeCount"] << " s: " << panels[i].dump();
    // Remembers whether any sample had the network panel, and nothing else, in the queue; the
    // second in which that happens is left open.
    waited = waited || panels[i]["waiting"] == json::array({"CheckNetPanel"});
  }
  EXPECT_TRUE(waited) << "three checks failed during the run";
  auto after = active(panels[60]);
  // Searched for rather than compared with a whole list, because the result panel may be up at the
  // same time.
  EXPECT_NE(std::find(after.begin(), after.end(), "CheckNetPanel"), after.end())
      << panels[60].dump();
  for (int i : {61, 62}) {
    auto up = active(panels[i]);
    EXPECT_EQ(std::find(up.begin(), up.end(), "CheckNetPanel"), up.end()) << panels[i].dump();
  }
  // Twice the three failures that queued the panel, so the watch went on checking after it had
  // asked to be shown.
  EXPECT_GE(Dumps(run, "networkFailedTimes").back()["networkFailedTimes"].get<int>(), 6);
}

// The focus moves at the ends of the carousel, the locked-level answers, the unlock box.
TEST(MainPanel, FocusAndLockedLevels) {
  struct Case {
    std::string name;
    json record;
    std::string script;
    // Gets the last menu dump; a script that clicks on after Start has dumped the menu earlier
    // too, and those dumps are passed over.
    std::function<void(const json& last, const DriverRun&)> check;
  };
  const std::string start =
      "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 2\ndump menu\n";
  const std::vector<Case> cases = {
      {"previous on level 0", Returning(),
       "click UIManager/MainPanel/MainNode/LastBtn\nframes 2\ndump menu\n",
       [](const json& m, const DriverRun&) {
         // The carousel stops at its ends: the previous arrow on level 0 stays there and does not
         // wrap round to level 5.
         EXPECT_EQ(m["curLevelID"], 0);
         EXPECT_EQ(m["panel"]["dots"][0], true);
       }},
      {"next on the last level", Returning({{"CurrentLevel", 5}}),
       "click UIManager/MainPanel/MainNode/NextBtn\nframes 2\ndump menu\n",
       [](const json& m, const DriverRun&) {
         EXPECT_EQ(m["curLevelID"], 5);
         EXPECT_EQ(m["panel"]["dots"][5], true);
       }},
      {"Spring locked", Returning({{"CurrentLevel", 1}}), start,
       [](const json& m, const DriverRun&) {
         EXPECT_EQ(m["tip"], "Complete previous level to unlock");
         EXPECT_EQ(m["panel"]["startText"], "Unlock");
       }},
      {"Love Story locked", Returning({{"CurrentLevel", 2}}), start,
       [](const json& m, const DriverRun&) {
         EXPECT_EQ(m["tip"], "Complete previous level to unlock");
       }},
      {"City locked", Returning({{"CurrentLevel", 3}}), start,
       [](const json& m, const DriverRun&) { EXPECT_EQ(m["tip"], "Unlock by spin reward"); }},
      {"Dragon Quest opens the unlock box", Returning({{"CurrentLevel", 4}}), start,
       [](const json& m, const DriverRun&) {
         EXPECT_TRUE(m["panel"]["unlockBox"].get<bool>());
         EXPECT_EQ(m["panel"]["unlockTitle"], "The Dragon Quest");
       }},
      {"299 gems", Returning({{"CurrentLevel", 4}, {"Diamond", 299}}),
       start +
           "click UIManager/MainPanel/UnlockNode/Box/GemBtn\nframes 2\ndump menu\ndump record\n",
       [](const json& m, const DriverRun& run) {
         // One gem short of the price of 300: the purchase is refused, the box stays open for
         // another choice and the gems are untouched.
         EXPECT_EQ(m["tip"], "Lack of gems");
         EXPECT_TRUE(m["panel"]["unlockBox"].get<bool>());
         EXPECT_EQ(Dumps(run, "Diamond").back()["Diamond"], 299);
       }},
      {"300 gems unlock for good", Returning({{"CurrentLevel", 4}, {"Diamond", 300}}),
       start +
           "click UIManager/MainPanel/UnlockNode/Box/GemBtn\nframes 2\ndump menu\ndump record\n",
       [](const json& m, const DriverRun& run) {
         EXPECT_FALSE(m["panel"]["unlockBox"].get<bool>());
         auto rec = Dumps(run, "Diamond").back();
         // 300 - 300 leaves 0, and level 4 joins level 0 in the saved record, which is what makes
         // the unlock last.
         EXPECT_EQ(rec["Diamond"], 0);
         EXPECT_EQ(rec["UnlockLevel"], json::array({0, 4}));
         // Its content is not on the device: the idle download button shows at once.
         EXPECT_TRUE(m["panel"]["loadBtn"].get<bool>());
         EXPECT_TRUE(m["panel"]["loadIcon"].get<bool>());
         EXPECT_FALSE(m["panel"]["start"].get<bool>());
       }},
      {"a video unlocks for this run only", Returning({{"CurrentLevel", 5}}),
       start + "ad rewarded ok\nclick UIManager/MainPanel/UnlockNode/Box/VideoBtn\nframes 5\n"
               "dump menu\ndump session\ndump record\n",
       [](const json& m, const DriverRun& run) {
         EXPECT_FALSE(m["panel"]["unlockBox"].get<bool>());
         // Mind the one letter: UnlockLevels belongs to the session and gains level 5, while
         // UnlockLevel in the saved record still holds only level 0.
         EXPECT_EQ(Dumps(run, "UnlockLevels").back()["UnlockLevels"], json::array({0, 5}));
         EXPECT_EQ(Dumps(run, "Diamond").back()["UnlockLevel"], json::array({0}));
         EXPECT_EQ(Dumps(run, "Diamond").back()["WatchVideoCount"], 1);
       }},
      {"achievements dot at task score 51", Returning({{"TaskScoreCount", 51}}), "dump menu\n",
       [](const json& m, const DriverRun&) { EXPECT_TRUE(m["panel"]["achieveRed"].get<bool>()); }},
      {"no achievements dot at 50", Returning({{"TaskScoreCount", 50}}), "dump menu\n",
       [](const json& m, const DriverRun&) { EXPECT_FALSE(m["panel"]["achieveRed"].get<bool>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = MakeGame("focus" + std::to_string(&c - cases.data()), c.record, kClosed);
    auto run = RunDriver(BootToMenu() + c.script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    auto menus = Dumps(run, "panel");
    ASSERT_FALSE(menus.empty());
    c.check(menus.back(), run);
  }
}

// The menu draws only changed pictures, at a reduced rate once left alone; a level draws every
// frame, and its shaders are warmed up behind the wait panel.
TEST(MainPanel, IdleMenuDrawsLessAndALevelEveryFrame) {
  Game g = MakeGame("pacing", Returning({{"IsProtocol", true}}), kClosed);
  // The counters in the pace dumps keep adding up, so each step is measured between two dumps:
  // idling, the flick, then the level with its loading.
  auto run = RunDriver("pace on\n" + BootToMenu() +
                           "dump pace\nwait 5\ndump pace\ndrag 500 640 300 640 0.1\nframes 30\n"
                           "dump pace\nlevel Minuet\nframes 200\ndump pace\ndump render\n",
                       g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto pace = Dumps(run, "skipped");
  ASSERT_EQ(pace.size(), 4u);
  // Pictures drawn between dump i - 1 and dump i, so i must be at least 1.
  auto drawn = [&](size_t i) {
    return pace[i]["drawn"].get<int>() - pace[i - 1]["drawn"].get<int>();
  };
  auto skipped = [&](size_t i) {
    return pace[i]["skipped"].get<int>() - pace[i - 1]["skipped"].get<int>();
  };
  // 300 idle frames: the backdrop keeps moving, drawn at 20 pictures a second.
  EXPECT_FALSE(pace[1]["everyFrame"].get<bool>());
  // 5 seconds at 20 pictures a second make 100; the bounds of 80 and 110 leave room for where the
  // dumps fall.
  EXPECT_GE(drawn(1), 80);
  EXPECT_LE(drawn(1), 110);
  // Each of the 300 frames is either drawn or skipped, so a frame missing from both counters shows
  // up here.
  EXPECT_EQ(drawn(1) + skipped(1), 300);
  // A flick of the carousel: every changed picture is drawn.
  EXPECT_GE(drawn(2), 30);
  // The level: every frame, whatever it shows.
  EXPECT_TRUE(pace[3]["everyFrame"].get<bool>());
  EXPECT_EQ(skipped(3), 0);
  // The script runs 200 frames after asking for the level; frames spent loading can only add to
  // that.
  EXPECT_GE(drawn(3), 200);
  const auto render = Dumps(run, "warmTotal");
  ASSERT_EQ(render.size(), 1u);
  EXPECT_GT(render[0]["warmTotal"].get<int>(), 0);
  // The check above that the total is over 0 keeps this from passing as 0 equals 0 when there was
  // nothing to warm up.
  EXPECT_EQ(render[0]["warmed"], render[0]["warmTotal"]);
}
