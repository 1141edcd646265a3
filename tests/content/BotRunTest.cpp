// Every level played by the player bots through the real executable, with seeded random errors:
// by eye (a tap when the head reaches the corner, +-40 ms) every run must finish; by ear (a tap
// on the song time of the turn, +-10 ms: the errors add up) at least 80 % of the runs, with the
// line's centring on straights on (the default). Also: each corner forgives the timing window
// its level states, and the centring moves the line sideways only.
//
// The default suite plays 5 runs of each kind per level; VIREON_BOT_RUNS=20 plays the full set
// and also reports the by-ear rate with the centring off:
//   VIREON_BOT_RUNS=20 ctest --preset release -L bots --output-on-failure
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "DriverRun.h"
#include "LevelPackages.h"
#include "game/core/GameConfig.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

int RunsPerKind() {
  const char* env = std::getenv("VIREON_BOT_RUNS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 5;
}

bool FullSet() {
  return std::getenv("VIREON_BOT_RUNS") != nullptr;
}

/// Every JSON object a driver run printed, in order.
std::vector<json> Dumps(const DriverRun& run) {
  std::vector<json> out;
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') out.push_back(json::parse(l));
  return out;
}

struct Result {
  json bot;
  json session;
  bool finished() const { return session["gamePercent"].get<float>() >= 1.0f; }
};

class BotRuns : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    name_ = std::string(vireon::GameConfig::LevelNames[GetParam()]);
    if (!fs::exists(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (name_ + ".json")))
      GTEST_SKIP() << "level scenes not generated (target levels)";
    if (GetParam() > 0 && !fs::exists(PackageOf(name_)))
      GTEST_SKIP() << "packages not built (target packages)";
  }

  // One process plays every run in turn (a level load resets the run). `bots` are the bot
  // command's arguments, one run each.
  std::vector<Result> Play(const std::string& tag, const std::vector<std::string>& bots,
                           const std::string& before = "") {
    const std::string dir = FreshDataDir("bots-" + eng::Ascii::Lower(name_) + "-" + tag);
    if (GetParam() > 0) {
      InstallPackage(dir, name_);
    }
    const std::string seed = dir + ".seed.json";
    std::ofstream(seed) << json{{"Vireon2_0530", json{{"newPlayer", false}}.dump()}}.dump();
    std::ostringstream script;
    script << before;
    for (const auto& b : bots)
      script << "level " << name_ << "\nbot " << b
             << "\nstart\nbot wait 200\ndump bot\ndump session\n";
    script << "quit\n";
    DriverRun run = RunDriver(script.str(), dir, "--seed-prefs '" + seed + "'");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<json> dumps = Dumps(run);
    std::vector<Result> out;
    for (size_t i = 0; i + 1 < dumps.size(); i += 2) out.push_back({dumps[i], dumps[i + 1]});
    EXPECT_EQ(out.size(), bots.size()) << run.errors;
    return out;
  }

  static std::vector<std::string> Seeded(const std::string& kind) {
    std::vector<std::string> v;
    for (int s = 1; s <= RunsPerKind(); ++s) v.push_back(kind + " " + std::to_string(s));
    return v;
  }

  static int Finished(const std::vector<Result>& r) {
    return static_cast<int>(
        std::count_if(r.begin(), r.end(), [](const Result& x) { return x.finished(); }));
  }

  static double WorstDrift(const std::vector<Result>& r) {
    double w = 0;
    for (const auto& x : r) w = std::max(w, x.bot["maxDrift"].get<double>());
    return w;
  }

  std::string name_;
};

// A tap a little inside the window, early or late, at every corner finishes; a little outside
// it, the line leaves the track at the first corner.
TEST_P(BotRuns, EachCornerForgivesTheLevelsTimingWindow) {
  const auto probe = Play("window", {"eye at 0"});
  ASSERT_EQ(probe.size(), 1u);
  const double window = probe[0].bot["windowMs"].get<double>();
  ASSERT_NEAR(window, 100.0, 0.5) << "every level has the one timing window";
  const int inside = static_cast<int>(window) - 6, outside = static_cast<int>(window) + 15;
  const auto r =
      Play("window", {"eye at " + std::to_string(-inside), "eye at " + std::to_string(inside),
                      "eye at " + std::to_string(-outside), "eye at " + std::to_string(outside)});
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0].finished()) << inside << " ms early at every corner";
  EXPECT_TRUE(r[1].finished()) << inside << " ms late at every corner";
  EXPECT_FALSE(r[2].finished()) << outside << " ms early";
  EXPECT_FALSE(r[3].finished()) << outside << " ms late";
  std::cout << name_ << ": timing window +-" << window << " ms at the corners\n";
  RecordProperty("windowMs", std::to_string(window));
}

TEST_P(BotRuns, EveryRunByEyeFinishes) {
  const auto r = Play("eye", Seeded("eye"));
  for (const auto& x : r)
    EXPECT_TRUE(x.finished()) << "by eye, seed " << x.bot["seed"] << ": "
                              << x.session["gamePercent"] << " of the song, " << x.bot["taps"]
                              << " of " << x.bot["turns"] << " turns tapped";
  std::cout << name_ << ": by eye (+-40 ms) " << Finished(r) << "/" << r.size()
            << " finished, worst drift " << WorstDrift(r) << " units\n";
}

// A player's hand is off by a normal error, now and then by far: by eye with a standard
// deviation of 35 ms, at least a third of the runs of every level finish. The default suite
// plays 20 seeded runs; VIREON_GAUSS_RUNS=200 plays the set docs/content.md quotes.
TEST_P(BotRuns, AThirdOfGaussianRunsByEyeFinish) {
  const char* env = std::getenv("VIREON_GAUSS_RUNS");
  const int runs = env && std::atoi(env) > 0 ? std::atoi(env) : 20;
  std::vector<std::string> bots;
  for (int s = 1; s <= runs; ++s) bots.push_back("eye " + std::to_string(s) + " 35 gauss");
  const auto r = Play("gauss", bots);
  ASSERT_EQ(r.size(), bots.size());
  // The errors are normal: some taps beyond 40 ms (a uniform +-40 never is), most within 35.
  int beyond = 0, within = 0, taps = 0;
  for (const auto& x : r)
    for (const auto& e : x.bot["errors"]) {
      const double ms = std::abs(e.get<double>());
      beyond += ms > 40 ? 1 : 0;
      within += ms <= 35 ? 1 : 0;
      ++taps;
    }
  ASSERT_GT(taps, 0);
  EXPECT_GT(beyond, taps / 20);
  EXPECT_NEAR(double(within) / taps, 0.683, 0.05);
  const double rate = double(Finished(r)) / double(r.size());
  EXPECT_GE(rate, 0.35) << "by eye, gaussian sd 35 ms";
  std::cout << name_ << ": by eye, gaussian sd 35 ms: " << Finished(r) << "/" << r.size()
            << " finished\n";
  RecordProperty("gaussianByEyeRate", std::to_string(rate));
}

TEST_P(BotRuns, MostRunsByEarFinish) {
  const auto r = Play("ear", Seeded("ear"));
  ASSERT_FALSE(r.empty());
  const double rate = double(Finished(r)) / double(r.size());
  EXPECT_GE(rate, 0.8) << "by ear, centring on";
  std::cout << name_ << ": by ear (+-10 ms), centring on: " << Finished(r) << "/" << r.size()
            << " finished, worst drift " << WorstDrift(r) << " units\n";
  RecordProperty("byEarRate", std::to_string(rate));
  if (!FullSet()) return;
  const auto off = Play("ear-off", Seeded("ear"), "centring off\n");
  std::cout << name_ << ": by ear (+-10 ms), centring off: " << Finished(off) << "/" << off.size()
            << " finished, worst drift " << WorstDrift(off) << " units\n";
  RecordProperty("byEarRateWithoutCentring", std::to_string(double(Finished(off)) / off.size()));
}

// Minuet's first turn (2.8 s, onto +X) tapped 60 ms late: the line runs 0.6 units beside the
// middle of the next straight. With the centring on it drifts back at 0.3 units a second; off,
// it stays there. Along the track, and on the clock, the two runs are the same.
TEST(Centring, PullsTheLineBackSidewaysOnly) {
  if (!fs::exists(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / "Minuet.json"))
    GTEST_SKIP() << "level scenes not generated";
  auto play = [](const std::string& tag, const std::string& setting) {
    const std::string dir = FreshDataDir("bots-centring-" + tag);
    DriverRun run = RunDriver("centring " + setting +
                                  "\nlevel Minuet\nbot eye at 60\nstart\nframes 180\ndump "
                                  "session\ndump centring\nframes 60\ndump session\ndump "
                                  "centring\ndump object rootTail/Tail\nquit\n",
                              dir);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return Dumps(run);
  };
  const auto on = play("on", "on"), off = play("off", "off");
  ASSERT_EQ(on.size(), 5u);
  ASSERT_EQ(off.size(), 5u);
  // The tail before the corner still ends where the moved one runs (along z: its front).
  for (const auto* run : {&on, &off}) {
    const json& first = (*run)[4];
    const double front =
        first["position"][2].get<double>() + first["localScale"][2].get<double>() / 2;
    EXPECT_NEAR(front, (*run)[2]["line"]["position"][2].get<double>(), 1e-3);
  }
  const double turnedAt = 2.8 + 0.06;
  for (int i = 0; i < 2; ++i) {
    const json& a = on[2 * i]["line"];
    const json& b = off[2 * i]["line"];
    const double t = a["timeCount"].get<double>();
    EXPECT_EQ(t, b["timeCount"].get<double>());
    EXPECT_EQ(a["lineStatus"], "Move");
    // Along +X the same; sideways (z) apart by what the centring took back.
    EXPECT_NEAR(a["position"][0].get<double>(), b["position"][0].get<double>(), 1e-4) << t;
    EXPECT_NEAR(off[2 * i + 1]["offset"].get<double>(), 0.6, 0.01) << t;
    EXPECT_NEAR(on[2 * i + 1]["offset"].get<double>(), 0.6 - 0.3 * (t - turnedAt), 0.02) << t;
    EXPECT_EQ(on[2 * i + 1]["on"], true);
    EXPECT_EQ(off[2 * i + 1]["on"], false);
  }
}

// The settings panel's "Steady line" switch turns it off, and the settings file keeps the
// choice: still off in the next run.
TEST(Centring, TheSettingIsKept) {
  const std::string dir = FreshDataDir("bots-centring-kept");
  DriverRun first = RunDriver(
      "dump centring\npanel show SETPANEL\nframes 2\nclick "
      "UIManager/SetPanel/root/CentringBtn\ndump object "
      "UIManager/SetPanel/root/CentringBtn/Status\nquit\n",
      dir, "--level Minuet");
  DriverRun second = RunDriver("dump centring\nquit\n", dir);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  auto firstDump = [](const DriverRun& r) {
    for (const auto& l : r.lines)
      if (!l.empty() && l[0] == '{') return json::parse(l);
    return json();
  };
  EXPECT_EQ(firstDump(first)["on"], true);  // on unless turned off
  EXPECT_NE(first.lines.back().find("\"OFF\""), std::string::npos) << first.lines.back();
  EXPECT_EQ(firstDump(second)["on"], false);
}

// A corner missed by far: the bot, the session and the analytics event agree on where the
// line left the track (the first turn, 2.8 s, within the miss), not on where its fall ended.
TEST(BotDeaths, WhereTheLineLeftTheTrack) {
  if (!fs::exists(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / "Minuet.json"))
    GTEST_SKIP() << "level scenes not generated";
  for (int lateMs : {400, -400}) {
    SCOPED_TRACE(lateMs);
    const std::string dir = FreshDataDir("bots-death-" + std::to_string(lateMs + 1000));
    DriverRun run = RunDriver("level Minuet\nbot eye at " + std::to_string(lateMs) +
                                  "\nstart\nbot wait 60\nwait 1.2\ndump bot\ndump session\n"
                                  "dump analytics\nquit\n",
                              dir);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<json> d = Dumps(run);
    ASSERT_EQ(d.size(), 3u);
    ASSERT_EQ(d[0]["deaths"].size(), 1u);
    const json& death = d[0]["deaths"][0];
    EXPECT_EQ(death["turn"], 0);
    const double left = death["clock"].get<double>();
    EXPECT_NEAR(left, 2.8 + lateMs / 1000.0, 0.45);
    EXPECT_NEAR(d[1]["endTime"].get<double>(), left, 1e-5);
    EXPECT_LT(d[1]["gamePercent"].get<double>(), 1.0);
    // Any fall comes after: the line's clock stopped at or past where it left the track.
    EXPECT_GE(d[1]["line"]["timeCount"].get<double>(), left);
    std::cout << lateMs << " ms: left the track at " << left << " s, stopped at "
              << d[1]["line"]["timeCount"].get<double>() << " s\n";
    int ends = 0;
    for (const json& e : d[2]["events"])
      if (e["event"] == "RunEnd") {
        ++ends;
        EXPECT_EQ(e["value"], "fail");
        EXPECT_NEAR(e["songTime"].get<double>(), left, 0.0006);
      }
    EXPECT_EQ(ends, 1);
  }
}

// What the bot cannot play is refused with its usage line, and the run fails.
TEST(BotCommand, RefusesWhatItCannotPlay) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bot", "usage: bot"},
      {"bot walk 1", "usage: bot"},
      {"bot ear", "usage: bot"},
      {"bot ear seven", "usage: bot"},
      {"bot eye 1 -5", "usage: bot"},
      {"bot eye at 900", "usage: bot"},
      {"bot wait", "usage: bot wait"},
      {"dump bot", "no bot is playing"},
      {"centring maybe", "usage: centring"}};
  const std::string dir = FreshDataDir("bots-refused");
  for (const auto& [line, why] : cases) {
    DriverRun run = RunDriver(line + "\nquit\n", dir);
    EXPECT_NE(run.exitCode, 0) << line;
    EXPECT_NE(run.errors.find(why), std::string::npos) << line << ": " << run.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotRuns, ::testing::Range(0, 6), [](const auto& info) {
  return std::string(vireon::GameConfig::AuditionNames[info.param]);
});

}  // namespace
