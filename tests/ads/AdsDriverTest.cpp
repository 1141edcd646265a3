// The facade, the adapters and the house ads through the real game executable: armed
// outcomes, provider order, the interstitial gate, the network watch and the house-ad limits.
// Runs without an ad host (its address is a closed port), so networks have only what the
// driver arms.
#include <gtest/gtest.h>

#include <set>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DriverRun.h"
#include "TestServers.h"

using nlohmann::json;

namespace {

// A configuration whose promotion host refuses connections.
std::string Offline(const std::string& dir, const std::string& extra = "") {
  // The file goes beside the data folder, not inside it, under that folder's own name: a folder
  // ending in ads_inter gives ads_inter.config.json. `dir` must not end in a slash, because
  // filename() would then be empty and the tests would share one file.
  const std::string file =
      dir + "/../" + std::filesystem::path(dir).filename().string() + ".config.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the caller starts the game.
  std::ofstream(file) << R"({"promotionServer": "http://127.0.0.1:9/Promotion/",
    "desktop": {"adLoadDelayMs": 0}})";
  return "--level Minuet --config '" + file + "' " + extra;
}

// Returns the JSON objects among the output lines that have `key`, in the order they were printed:
// front() is the first dump of that kind and back() the last. The key tells the kinds apart,
// "requests" for ads, "events" for analytics and "panels" for panels.
std::vector<json> Dumps(const DriverRun& run, const char* key) {
  std::vector<json> out;
  for (const auto& l : run.lines) {
    // With exceptions switched off, a line that is not JSON gives a discarded value. That is no
    // object, so plain log lines drop out at the next test.
    json j = json::parse(l, nullptr, false);
    if (j.is_object() && j.contains(key)) out.push_back(std::move(j));
  }
  return out;
}

// Counts exact matches of the event name. `analytics` is const, so a missing "events" key is not
// created here; the dump must contain it.
int Count(const json& analytics, const std::string& event) {
  int n = 0;
  for (const auto& e : analytics["events"])
    if (e["event"] == event) ++n;
  return n;
}

}  // namespace

// One process serves two rewarded requests, the first armed to succeed and the second to be
// skipped. The three ad dumps catch the first request before a frame has run, the first after two
// frames, and both at the end.
TEST(AdsDriver, ArmedRewardedOutcomesAndAnalytics) {
  const std::string script =
      "ad rewarded ok\n"
      "ad request rewarded video_get_energy_powerPanel\n"
      "dump ads\n"
      "frames 2\n"
      "dump ads\n"
      "ad rewarded skip\n"
      "ad request rewarded video_get_dial_dialPanel\n"
      "frames 2\n"
      "dump ads\n"
      "dump analytics\n";
  const std::string dir = FreshDataDir("ads_rewarded");
  auto run = RunDriver(script, dir, Offline(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto ads = Dumps(run, "requests");
  ASSERT_EQ(ads.size(), 3u);
  // The callback waits for the main-thread queue: nothing the same frame.
  EXPECT_EQ(ads[0]["requests"][0]["done"], false);
  EXPECT_EQ(ads[1]["requests"][0]["ok"], true);
  // The request list is kept for the whole run: index 0 is the energy request in each dump, and
  // the dial request joins it at index 1.
  EXPECT_EQ(ads[1]["requests"][0]["type"], "Admob");
  // A skip after an earlier reward reports false (the earlier reward is not carried over).
  EXPECT_EQ(ads[2]["requests"][1]["ok"], false);
  // The outcome must come exactly once; a second callback would show here as 2.
  EXPECT_EQ(ads[2]["requests"][1]["calls"], 1);
  // Copied by value on purpose: Dumps returns a temporary vector, so a reference to its last
  // element would dangle after this line.
  const json analytics = Dumps(run, "events").back();
  bool sawComplete = false;
  for (const auto& e : analytics["events"])  // label = placement name
    if (e["event"] == "AdMobRewardAdShowComplete" && e["label"] == "video_get_energy_powerPanel")
      sawComplete = true;
  EXPECT_TRUE(sawComplete) << analytics.dump();
  // Every event of the run is a line of the data folder's analytics file.
  std::ifstream file(dir + "/analytics.jsonl");
  // The file is compared with the dump's own "count" field, so an event that was counted but not
  // written, or written twice, breaks the equality.
  int lines = 0;
  for (std::string l; std::getline(file, l);) ++lines;
  EXPECT_EQ(lines, analytics["count"].get<int>());
}

TEST(AdsDriver, ProviderOrder) {
  struct Case {
    std::string name, script;
    bool ok;
    std::string type, path;
    std::vector<std::string> events;  // each sent exactly once
  };
  const std::vector<Case> cases = {
      {"a loaded interstitial never stands in for the video: the rewarded video serves",
       "ad interstitial ok\nad rewarded ok\nad request rewarded video_get_guide_mainPanel\nframes "
       "3\n",
       true,
       "Admob",
       "AdmobRewarded",
       {"AdMobRewardAdShowComplete"}},
      {"an interstitial alone does not serve a rewarded request: the house video does",
       "ad await idle\nad interstitial ok\nad request rewarded video_get_guide_mainPanel\ndump "
       "ads\nframes 1\nad watch\nframes 2\n",
       true,
       "OurAd",
       "OurAd+VideoNetLoad",
       {"AdMobRewardAdShowFail", "VideoNetRewardAdShowFail", "OurAdsRewardAdShowComplete"}},
      {"nothing loaded, video network idle: the house ad serves, the video network loads",
       "ad await idle\nad request rewarded video_get_guide_mainPanel\ndump ads\nframes 1\nad "
       "watch\nframes 2\n",
       true,
       "OurAd",
       "OurAd+VideoNetLoad",
       {"AdMobRewardAdShowFail", "VideoNetRewardAdShowFail", "OurAdsRewardAdShowComplete"}},
      {"a house video given up reports false",
       "ad await idle\nad request rewarded video_get_guide_mainPanel\ndump ads\nframes 1\nad "
       "skip\nframes 2\n",
       false,
       "OurAd",
       "OurAd+VideoNetLoad",
       {"OurAdsRewardAdShowFail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDataDir("ads_order");
    auto run = RunDriver(c.script + "dump ads\ndump analytics\n", dir, Offline(dir));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json ads = Dumps(run, "requests").back();
    const json req = ads["requests"][0];
    EXPECT_EQ(req["done"], true);
    EXPECT_EQ(req["calls"], 1);  // only one outcome reaches the panel
    EXPECT_EQ(req["ok"], c.ok);
    EXPECT_EQ(req["type"], c.type);
    EXPECT_EQ(ads["lastRewardPath"], c.path);
    if (c.type == "OurAd")  // the video network started loading at the request
      EXPECT_TRUE(Dumps(run, "requests").front()["video"]["isCachingReward"].get<bool>());
    const json analytics = Dumps(run, "events").back();
    for (const auto& e : c.events)
      EXPECT_EQ(Count(analytics, e), 1) << e << " " << analytics.dump();
    EXPECT_EQ(Count(analytics, "AdMobInterRewardAdShowComplete"), 0);
  }
}

// The second request follows the first after two frames and a wait of 10, well inside the 30
// seconds. Only the first one has an interstitial to show.
TEST(AdsDriver, SecondInterstitialWithin30sShowsNothingAndSucceeds) {
  const std::string script =
      "ad interstitial ok\n"
      "ad request interstitial\n"
      "frames 2\n"
      "dump ads\n"
      "wait 10\n"
      "ad request interstitial\n"
      "frames 2\n"
      "dump ads\n";
  const std::string dir = FreshDataDir("ads_inter");
  auto run = RunDriver(script, dir, Offline(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto ads = Dumps(run, "requests");
  ASSERT_EQ(ads.size(), 2u);
  // This field describes the latest interstitial request, so it has to be read from the dump
  // between the two; by the second dump it has changed to "Spacing".
  EXPECT_EQ(ads[0]["lastInterstitialPath"], "Admob");
  const json results = ads[1]["requests"];
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["ok"], true);
  EXPECT_EQ(results[1]["ok"], true);                     // the spacing gate reports success...
  EXPECT_EQ(ads[1]["lastInterstitialPath"], "Spacing");  // ...and shows nothing
  EXPECT_EQ(ads[1]["overlay"]["showing"], nullptr);
}

// The two runs differ in one script line, an armed interstitial or no fill at all. Both lose the
// network long enough for the panel to be due, and then get it back.
TEST(AdsDriver, NetworkPanelHeldBackWhileAnInterstitialIsLoaded) {
  for (bool interstitial : {true, false}) {
    SCOPED_TRACE(interstitial ? "interstitial loaded" : "nothing loaded");
    const std::string dir = FreshDataDir("ads_netpanel");
    const std::string script = std::string("net off\n") +
                               (interstitial ? "ad interstitial ok\n" : "ad fill off\n") +
                               "wait 45\ndump ads\ndump panels\nnet on\nwait 15\ndump panels\n";
    auto run = RunDriver(script, dir, Offline(dir));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json ads = Dumps(run, "requests").back();
    // Checked in both runs, so that a hidden panel is known to come from the loaded interstitial
    // and not from too few failed checks.
    EXPECT_GE(ads["networkFailedTimes"].get<int>(), 3);
    auto panels = Dumps(run, "panels");
    ASSERT_EQ(panels.size(), 2u);
    // A panel missing from the list counts as not shown, just like one listed but inactive. The
    // defaults given to value() keep entries without these keys from throwing.
    auto shown = [](const json& p) {
      for (const auto& e : p["panels"])
        if (e.value("type", "") == "CheckNetPanel") return e.value("active", false);
      return false;
    };
    // Dump 0 was taken with the network off and dump 1 after it came back. In the interstitial run
    // the panel stays hidden in both.
    EXPECT_EQ(shown(panels[0]), !interstitial) << panels[0].dump();
    EXPECT_FALSE(shown(panels[1]));  // the first good check closes it
  }
}

TEST(AdsDriver, HouseAdLimits) {
  // 2026-12-24 11:30 in the game's day (UTC+8) is 03:30 UTC.
  const int64_t at1130 = 1798083000000;
  // `count` and `last` are written to the saved preferences before the start, and `now` is the
  // clock the game runs on, in UTC milliseconds.
  struct Case {
    std::string name;
    int count;
    std::string last;
    int64_t now;
    bool shown;
  };
  // The expectations follow from subtracting the stamps as plain numbers: 202612241130 -
  // 202612241129 = 1 is refused, while a difference of 2 is shown. Over the hour, 202612241200 -
  // 202612241159 = 41, so the ad is shown although a single minute has passed. Apart from spacing,
  // a count of 3 refuses and 2 still allows, unless the last stamp is from another day.
  const std::vector<Case> cases = {
      {"a fourth of the day is refused", 3, "202612241120", at1130, false},
      {"one shown this minute: refused", 1, "202612241130", at1130, false},
      {"one shown last minute: refused", 1, "202612241129", at1130, false},
      {"two minutes later: shown", 1, "202612241128", at1130, true},
      {"the third of the day: shown", 2, "202612241120", at1130, true},
      {"yesterday's three do not count", 3, "202612231120", at1130, true},
      {"11:59 then 12:00 differ by 41", 1, "202612241159", at1130 + 30 * 60000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDataDir("ads_limits");
    // Kept outside the data folder, as the configuration is; the game gets it through
    // --seed-prefs.
    const std::string seed = dir + "/../ads_limits.seed.json";
    std::ofstream(seed)
        << json{{"DailyWatchOurAdsCount", c.count}, {"LastDailyWatchOurAdsTime", c.last}}.dump();
    auto run =
        RunDriver("ad request rewarded video_get_diamond_gemsPanel\nframes 2\ndump ads\n", dir,
                  Offline(dir, "--now " + std::to_string(c.now) + " --seed-prefs '" + seed + "'"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json ads = Dumps(run, "requests").back();
    const json& player = ads["house"]["player"];
    // The player entry need not be an object when no house ad was opened, so the type is tested
    // first; reading "showing" as a bool would otherwise throw.
    const bool shown = player.is_object() && player["showing"].get<bool>();
    EXPECT_EQ(shown, c.shown) << ads["house"].dump();
    // Only refusals have an outcome by now. Where the ad is shown, the script ends with the video
    // still open, neither watched nor skipped.
    if (!c.shown) {
      EXPECT_EQ(ads["requests"][0]["ok"], false);
      EXPECT_EQ(ads["requests"][0]["type"], "OurAd");
    }
  }
}

// The rewarded video is abandoned through its skip button and the tip's give-up button, then an
// interstitial is opened and closed. Both happen in one run, so the two daily counters can be
// compared in the final dump.
TEST(AdsDriver, HouseVideoClosedEarlyDoesNotCountAnInterstitialAlwaysDoes) {
  const std::string dir = FreshDataDir("ads_house_close");
  const std::string script =
      "ad await idle\n"
      "ad request rewarded video_getDiamont_skinPanel\n"
      "wait 6\n"
      "click AdsPanel/skipBtn\n"
      "click AdsPanel/tip/Image/giveUpBtn\n"
      "frames 1\n"
      "ad request interstitial\n"
      "wait 6\n"
      "click AdsPanel/closeBtn\n"
      "frames 2\n"
      "dump ads\n";
  auto run = RunDriver(script, dir, Offline(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const json ads = Dumps(run, "requests").back();
  EXPECT_EQ(ads["requests"][0]["ok"], false);
  EXPECT_EQ(ads["requests"][1]["ok"], true);
  // The counters are separate: the closed interstitial raises its own to 1 and leaves the video's
  // at 0.
  EXPECT_EQ(ads["house"]["DailyWatchOurAdsCount"], 0);
  EXPECT_EQ(ads["house"]["DailyInterstitialOurAdsCount"], 1);
}

// The game installed at `dir` without the content files named in `missing`: the executable
// (a hard link, or a copy) beside a content-roots.txt whose roots mirror the build's, each file
// a link to the build's, those named left out.
std::string InstallWithout(const std::string& dir, const std::set<std::string>& missing) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(VIREON_BINARY_DIR) / "apps/vireon";
  const fs::path bin = fs::path(dir) / "bin";
  fs::create_directories(bin);
  std::error_code ec;
  fs::create_hard_link(built / "vireon", bin / "vireon", ec);
  if (ec) fs::copy_file(built / "vireon", bin / "vireon");
  std::ofstream roots(bin / "content-roots.txt");
  std::ifstream list(built / "content-roots.txt");
  int n = 0;
  for (std::string line; std::getline(list, line);) {
    const fs::path from = fs::weakly_canonical(built / line);
    const fs::path to = fs::path(dir) / ("content" + std::to_string(n++));
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
      if (!it->is_regular_file()) continue;
      const fs::path rel = fs::relative(it->path(), from);
      if (missing.count(rel.generic_string())) continue;
      fs::create_directories((to / rel).parent_path());
      fs::create_symlink(it->path(), to / rel);
    }
    roots << to.string() << "\n";
  }
  std::ifstream packages(built / "packages-root.txt");
  std::string line;
  std::getline(packages, line);
  std::ofstream(bin / "packages-root.txt") << fs::weakly_canonical(built / line).string() << "\n";
  return (bin / "vireon").string();
}

// The house ad needs something to show: without the clip the end picture stands in; with
// neither, a request is refused at once (false) instead of an empty page with an Install
// button, and nothing is counted.
TEST(AdsDriver, HouseAdWithNothingToShowIsNotShown) {
  struct Case {
    const char* name;
    std::set<std::string> missing;
    bool shown;
  };
  const Case cases[] = {
      {"no clip: the end picture stands in", {"Ads/HouseVideo.gif"}, true},
      {"neither clip nor end picture",
       {"Ads/HouseVideo.gif", "Ads/HouseVideo.json", "Ads/HouseEnd.png"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string install = FreshDataDir("ads_house_empty_install");
    const std::string exe = InstallWithout(install, c.missing);
    const std::string dir = FreshDataDir("ads_house_empty");
    const std::string script =
        "ad await idle\n"
        "ad request interstitial\n"
        "frames 3\n"
        "dump ads\n";
    auto run = RunDriverAt(exe, script, dir, Offline(dir));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json ads = Dumps(run, "requests").back();
    const json& player = ads["house"]["player"];
    EXPECT_EQ(player["showing"], c.shown) << ads["house"].dump();
    EXPECT_EQ(player["clipFrames"], 0);
    if (c.shown) {
      EXPECT_EQ(player["endPic"], true);
      EXPECT_EQ(ads["requests"][0]["done"], false);  // playing
      continue;
    }
    EXPECT_EQ(ads["requests"][0]["done"], true);
    EXPECT_EQ(ads["requests"][0]["ok"], false);
    EXPECT_EQ(ads["requests"][0]["calls"], 1);
    EXPECT_EQ(ads["house"]["DailyInterstitialOurAdsCount"], 0);
    EXPECT_NE(run.errors.find("house ad: nothing to show"), std::string::npos);
  }
}

TEST(AdsDriver, AppOpenExpiresAfterFourHoursAndNeverCoversAShowing) {
  // The server has to outlive RunDriver, and its address is known only once it has started, so the
  // configuration is written after it.
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  const std::string dir = FreshDataDir("ads_appopen");
  const std::string config = dir + "/../ads_appopen.config.json";
  std::ofstream(config) << R"({"promotionServer": ")" << server->base()
                        << R"(/Promotion/", "desktop": {"adLoadDelayMs": 0}})";
  // The five dumps are: the ad loaded; the clock moved on by 14400001 ms, which is 4 * 3600 * 1000
  // + 1; a refused show followed by a reload; the return to the foreground over a rewarded ad; and
  // the same return once that ad is finished.
  const std::string script =
      "prefs isAcceptProctol 1\n"
      "ad await primary appopen 10\n"
      "dump ads\n"
      "now +14400001\n"
      "dump ads\n"
      "ad appopen\n"
      "ad await primary appopen 10\n"
      "dump ads\n"
      "ad await primary rewarded 10\n"
      "ad request rewarded video_get_Diamond_SucceedPanel\n"
      "frames 2\n"
      "ad background\n"
      "ad foreground\n"
      "frames 2\n"
      "dump ads\n"
      "ad watch\n"
      "frames 3\n"
      "ad background\n"
      "ad foreground\n"
      "frames 2\n"
      "dump ads\n";
  auto run = RunDriver(script, dir, "--level Minuet --config '" + config + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto ads = Dumps(run, "requests");
  ASSERT_EQ(ads.size(), 5u);
  // Kept for the comparison of expiry times after the reload.
  const json first = ads[0]["primary"]["appOpen"];
  EXPECT_TRUE(first["canShow"].get<bool>());
  // Four hours and a millisecond later the same ad is refused...
  EXPECT_TRUE(ads[1]["primary"]["appOpen"]["loaded"].get<bool>());
  // Still loaded but no longer allowed to show: expiry is judged apart from loading.
  EXPECT_FALSE(ads[1]["primary"]["appOpen"]["canShow"].get<bool>());
  // The message is matched letter for letter as the game prints it, odd spelling included, so the
  // two texts must change together.
  EXPECT_NE(run.errors.find("App open ad is not ready yet.hen start to load;"), std::string::npos);
  // ...and a new one is loaded, valid for four hours from now.
  EXPECT_TRUE(ads[2]["primary"]["appOpen"]["canShow"].get<bool>());
  // A later expiry time proves that a new ad replaced the old one, rather than the old one being
  // accepted again.
  EXPECT_GT(ads[2]["primary"]["appOpen"]["_expireTime"].get<int64_t>(),
            first["_expireTime"].get<int64_t>());
  // Back in the foreground over a showing: no app-open ad.
  EXPECT_NE(ads[3]["overlay"]["showing"]["format"], "appopen");
  // The ad was held back, not used up. The last part of the script relies on this, as it shows an
  // app-open ad without awaiting another load.
  EXPECT_TRUE(ads[3]["primary"]["appOpen"]["canShow"].get<bool>());
  // Nothing on screen: the app-open ad shows.
  EXPECT_EQ(ads[4]["overlay"]["showing"]["format"], "appopen");
}

// Same effect as a return from the background, but triggered by the window's focus alone. The
// script awaits the ad before the focus is lost, so a slow load cannot be mistaken for a missing
// trigger.
TEST(AdsDriver, TheWindowRegainingTheFocusShowsTheAppOpenAd) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  const std::string dir = FreshDataDir("ads_focus");
  const std::string config = dir + "/../ads_focus.config.json";
  std::ofstream(config) << R"({"promotionServer": ")" << server->base()
                        << R"(/Promotion/", "desktop": {"adLoadDelayMs": 0}})";
  auto run = RunDriver(
      "prefs isAcceptProctol 1\nad await primary appopen 10\nfocus lost\nframes 2\nfocus "
      "gained\nframes 3\ndump ads\n",
      dir, "--level Minuet --config '" + config + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Dumps(run, "requests").back()["overlay"]["showing"]["format"], "appopen");
}

// A rewarded video from the network, with the window losing the focus for 960 frames: its
// clock stands still meanwhile, closing before the end asks first, and only a video played to
// its end with the focus pays.
TEST(AdsDriver, RewardedVideoPaysOnlyWhenPlayedToTheEndWithTheFocus) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  struct Case {
    const char* name;
    std::string after;  // once the question is up
    bool paid;
  };
  const Case cases[] = {
      {"closed while unfocused", "ad close\n", false},
      {"closed after focus came back, before the end",
       "ad resume\nfocus gained\nwait 5\nad close\n"
       "ad close\n",
       false},
      {"played to the end with the focus", "ad resume\nfocus gained\nwait 16\nad close\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDataDir("ads_rewarded_focus");
    const std::string config = dir + "/../ads_rewarded_focus.config.json";
    std::ofstream(config) << R"({"promotionServer": ")" << server->base()
                          << R"(/Promotion/", "desktop": {"adLoadDelayMs": 0}})";
    auto run = RunDriver(
        "ad fill primary interstitial off\nad await primary rewarded 10\n"
        "ad request rewarded video_get_energy_powerPanel\nframes 2\nfocus lost\nframes 960\n"
        "dump ads\nad close\ndump ads\n" +
            c.after + "frames 3\ndump ads\n",
        dir, "--level Minuet --config '" + config + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto ads = Dumps(run, "requests");
    ASSERT_EQ(ads.size(), 3u);
    const json unfocused = ads[0]["overlay"]["showing"];
    ASSERT_EQ(unfocused["format"], "rewarded") << ads[0].dump();
    EXPECT_LT(unfocused["elapsed"].get<double>(), 0.1);
    EXPECT_EQ(unfocused["countdown"], "Paused");
    EXPECT_EQ(ads[1]["overlay"]["showing"]["asking"], true);
    EXPECT_EQ(ads[1]["requests"][0]["done"], false);
    const json req = ads[2]["requests"][0];
    EXPECT_EQ(req["done"], true);
    EXPECT_EQ(req["ok"], c.paid);
    EXPECT_EQ(req["type"], "Admob");
  }
}

namespace {

// To the menu of a returning player who accepted the terms, against the real ad host.
std::string MenuFlags(const std::string& dir, const std::string& base) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::string seed = dir + ".seed.json", config = dir + ".config.json";
  std::ofstream(seed)
      << json({{"Vireon2_0530",
                json({{"newPlayer", false}, {"IsProtocol", true}, {"SignRate", {now}}}).dump()}})
             .dump();
  std::ofstream(config) << R"({"promotionServer": ")" << base
                        << R"(/Promotion/", "desktop": {"adLoadDelayMs": 0}})";
  return "--seed-prefs '" + seed + "' --config '" + config + "'";
}

}  // namespace

// The real main panel posts the ad-mode events on the bus the facade listens on: in the menu
// the banner has its collapsible form; when the run begins (the panel goes away) it takes its
// standard form, loading a banner of that form.
TEST(AdsDriver, TheMainPanelSwitchesTheBannerForm) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  const std::string dir = FreshDataDir("ads_banner_bus");
  auto run = RunDriver(
      "prefs isAcceptProctol 1\nboot fill 0\nawait panel MainPanel 20\nad await idle 5\n"
      "dump ads\nclick UIManager/MainPanel/MainNode/StartBtn/btn\nframes 30\n"
      "click UIManager/MainPanel/HandNode\nframes 2\nad await idle 5\ndump ads\n"
      // the line runs off the floor; the result's interstitial is closed, a retry brings the
      // panel back with the hand up, and the tap starts the next run
      "await panel SuccedPanel 60\nframes 10\nad skip\nwait 3\n"
      "click UIManager/SuccedPanel/root/RetryBtn\n"
      "await panel MainPanel 20\nframes 5\nad await idle 5\ndump ads\ndump menu\n"
      "click UIManager/MainPanel/HandNode\nframes 2\nad await idle 5\ndump ads\n",
      dir, MenuFlags(dir, server->base()));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto ads = Dumps(run, "requests");
  ASSERT_EQ(ads.size(), 4u);
  const auto banner = [&](size_t i) { return ads[i]["primary"]["banner"]; };
  const auto backend = [&](size_t i) { return ads[i]["primary"]["backend"]["banner"]; };
  EXPECT_EQ(banner(0)["isBannerOrigin"], false);
  EXPECT_EQ(backend(0)["collapsible"], true);
  EXPECT_EQ(banner(1)["isBannerOrigin"], true);
  EXPECT_EQ(backend(1)["collapsible"], false);
  EXPECT_EQ(banner(1)["loads"].get<int>(), banner(0)["loads"].get<int>() + 1);
  // Back with the hand up: the run ended, the menu's banner until the next run starts.
  const auto menu = Dumps(run, "panel");
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.back()["panel"]["state"], "waiting") << menu.back().dump();
  EXPECT_EQ(banner(2)["isBannerOrigin"], false);
  EXPECT_EQ(backend(2)["collapsible"], true);
  EXPECT_EQ(banner(3)["isBannerOrigin"], true);
  EXPECT_EQ(backend(3)["collapsible"], false);
}

// Loads that failed while the network was away are asked for again when a check finds it
// back: without that the banner stayed away for the rest of the session.
TEST(AdsDriver, AdsThatFailedDuringAnOutageLoadWhenTheNetworkIsBack) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  const std::string dir = FreshDataDir("ads_outage_refill");
  auto run = RunDriver(
      "ad fill off\nnet off\nprefs isAcceptProctol 1\nboot fill 0\nawait panel MainPanel 20\n"
      "ad await idle 5\nwait 35\nad await idle 5\ndump ads\n"
      "ad fill on\nnet on\nwait 12\nad await idle 5\ndump ads\n",
      dir, MenuFlags(dir, server->base()));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto ads = Dumps(run, "requests");
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_GE(ads[0]["networkFailedTimes"].get<int>(), 3) << ads[0].dump();
  EXPECT_EQ(ads[1]["networkFailedTimes"], 0) << ads[1].dump();
  for (const char* format : {"banner", "rewarded"}) {
    EXPECT_EQ(ads[0]["primary"][format]["loaded"], false) << format;
    EXPECT_EQ(ads[1]["primary"][format]["loaded"], true) << format << ": " << ads[1].dump();
  }
  EXPECT_EQ(ads[1]["video"]["backend"]["placements"]["desktop-video-rewarded"]["ready"], true)
      << ads[1]["video"].dump();
}

// The opening of the game shows the app-open ad when one loaded during the loading screen.
TEST(AdsDriver, TheAppOpenAdShowsAtBoot) {
  auto server = nettest::StartContentServer(VIREON_BINARY_DIR "/server");
  const std::string dir = FreshDataDir("ads_boot_appopen");
  auto run = RunDriver(
      "prefs isAcceptProctol 1\nboot fill 7\nad await primary appopen 10\n"
      "await panel MainPanel 20\nframes 2\ndump ads\n",
      dir, MenuFlags(dir, server->base()));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto ads = Dumps(run, "requests");
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0]["overlay"]["showing"]["format"], "appopen") << ads[0].dump();
}

// A tap on the house video counts a click only when the store page really opened: with no
// promoted package the link is refused and nothing is sent.
TEST(AdsDriver, HouseAdClickCountsOnlyWhenTheStorePageOpened) {
  struct Case {
    const char* package;
    int clicks;
  };
  for (const Case& c : {Case{"", 0}, Case{"com.vireon.orbithop", 1}}) {
    SCOPED_TRACE(c.package);
    const std::string dir = FreshDataDir("ads_house_click");
    const std::string config = dir + "/../ads_house_click.config.json";
    std::ofstream(config) << json{
        {"promotionServer", "http://127.0.0.1:9/Promotion/"},
        {"promoVideoPackage", c.package},
        {"desktop",
         {{"adLoadDelayMs", 0}}}}.dump();
    auto run = RunDriver(
        "ad await idle\nad request rewarded video_get_guide_mainPanel\nframes 2\n"
        "click AdsPanel/video\nframes 1\ndump analytics\ndump links\n",
        dir, "--level Minuet --config '" + config + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Count(Dumps(run, "events").back(), "click_ourvideo"), c.clicks);
    const json links = Dumps(run, "links").back()["links"];
    EXPECT_EQ(links.size(), size_t(c.clicks)) << links.dump();
  }
}
