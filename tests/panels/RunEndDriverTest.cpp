// The end of a run through the real executable, for every level: a death past the first
// checkpoint, a revival paid with gems on the revive panel, the goal, and the result panel's
// payout in the stored record.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DriverRun.h"
#include "LevelPackages.h"
#include "game/core/GameConfig.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Covers one revival at 15 gems and leaves 25, so the stored balance at the end can be worked out
// from the crowns and gems of the run.
constexpr int kStartGems = 40;

// Works out the expected crown payout apart from the game. The range check keeps a bad count from
// indexing past the table, so 2 crowns give 6 and a count of 4 gives 0.
int CrownBonus(int crowns) {
  const int table[4] = {0, 3, 6, 10};
  return crowns >= 0 && crowns <= 3 ? table[crowns] : 0;
}

class RunEndDriver : public ::testing::TestWithParam<int> {};

TEST_P(RunEndDriver, DieReviveWithGemsWinAndTheRecordHoldsTheRun) {
  const int id = GetParam();
  const std::string name(vireon::GameConfig::LevelNames[id]);
  if (!fs::exists(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (name + ".json")))
    GTEST_SKIP() << "level scenes not generated (target levels)";
  // Level 0 runs without a package. The later levels need theirs built, and it is installed into
  // the fresh data directory before the run.
  if (id > 0 && !fs::exists(PackageOf(name)))
    GTEST_SKIP() << "packages not built (target packages)";
  const std::string dir = FreshDataDir("runend-" + eng::Ascii::Lower(name));
  if (id > 0) {
    InstallPackage(dir, name);
  }
  const std::string seed = dir + ".seed.json";
  // The record is dumped to text first and stored as a string inside the outer object, so the seed
  // holds JSON within JSON.
  std::ofstream(seed)
      << json{{"Vireon2_0530", json{{"newPlayer", false}, {"Diamond", kStartGems}}.dump()}}.dump();
  // Auto-play past checkpoint 1, then let the line miss its next turn.
  const double checkpoint = vireon::GameConfig::Respawns[id * 3] / 1000.0;
  std::ostringstream script;
  // Auto-play stops half a second past the checkpoint, and the 20 second wait leaves time to miss
  // a turn and die. After the win, the last 5 seconds let the result panel pay out before the
  // record is dumped.
  script << "level \"" << name << "\"\nauto on\nstart\nwait " << checkpoint + 0.5
         << "\nauto off\nwait 20\ndump session\nrevive gems\ndump session\n"
            "auto on\nstart\nwait 200\ndump session\nwait 5\ndump record\ndump panels\nquit\n";
  DriverRun run = RunDriver(script.str(), dir, "--seed-prefs '" + seed + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The driver's output also holds other lines, so just those opening with a brace are parsed.
  std::vector<json> d;
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') d.push_back(json::parse(l));
  // The script has five dumps, read here in script order: dead, revived, won, then the record and
  // the panel list. Adding a dump to the script shifts these indices.
  ASSERT_EQ(d.size(), 5u) << run.errors;

  const json& dead = d[0];
  EXPECT_EQ(dead["panels"]["showing"], json::array({"REVIVEPANEL"})) << dead["panels"];
  EXPECT_LT(dead["gamePercent"].get<double>(), 1.0);
  EXPECT_EQ(d[1]["DiamondRevivedCount"], 1);
  EXPECT_TRUE(d[1]["panels"]["showing"].empty());
  const json& won = d[2];
  ASSERT_FLOAT_EQ(won["gamePercent"].get<float>(), 1.0f);
  const int crowns = won["crownCount"], gems = won["diaCount"];
  EXPECT_GT(gems, 0);

  const json& r = d[3];
  EXPECT_EQ(r["LevelRate"][id], 100);
  EXPECT_EQ(r["LevelCrown"][id], crowns);
  EXPECT_EQ(r["CollectDiamond"], gems);
  // The revival costs 15, the crowns pay their bonus and each gem pays two. With 3 crowns and 5
  // gems that is 40 - 15 + 10 + 10 = 45.
  EXPECT_EQ(r["Diamond"], kStartGems - 15 + CrownBonus(crowns) + 2 * gems);
  EXPECT_EQ(r["ReviveCount"], 1);
  // Stays false when the panel is missing from the list, so an absent panel fails the test just as
  // an inactive one does.
  bool resultUp = false;
  for (const auto& p : d[4]["panels"])
    if (p["type"] == "SuccedPanel") resultUp = p["active"];
  EXPECT_TRUE(resultUp);
}

INSTANTIATE_TEST_SUITE_P(Levels, RunEndDriver, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& i) {
                           std::string n(vireon::GameConfig::LevelNames[i.param]);
                           // GoogleTest does not accept spaces in parameterized test names, so
                           // they are taken out of the level name.
                           std::erase(n, ' ');
                           return n;
                         });

}  // namespace

namespace {

// Without lives the revive panel offers a video; a skipped one changes nothing, a watched one
// revives.
TEST(RunEndDriverVideo, SkippedVideoChangesNothingWatchedVideoRevives) {
  const std::string dir = FreshDataDir("runend-video");
  const std::string seed = dir + ".seed.json";
  std::ofstream(seed) << json{{"Vireon2_0530", json{{"newPlayer", false}}.dump()}}.dump();
  const double checkpoint = vireon::GameConfig::Respawns[0] / 1000.0;
  std::ostringstream script;
  // The three frames after each revive command leave time for the video's answer to reach the
  // panel before the session is dumped.
  script << "level Minuet\nauto on\nstart\nwait " << checkpoint + 0.5
         << "\nauto off\nwait 20\nad rewarded skip\nrevive video\nframes 3\ndump session\n"
            "ad rewarded ok\nrevive video\nframes 3\ndump session\ndump record\nquit\n";
  DriverRun run = RunDriver(script.str(), dir, "--seed-prefs '" + seed + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<json> d;
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') d.push_back(json::parse(l));
  // Two session dumps, one after the skipped video and one after the watched one, then the record.
  ASSERT_EQ(d.size(), 3u) << run.errors;
  EXPECT_EQ(d[0]["RevivedCount"], 0);
  EXPECT_EQ(d[0]["panels"]["showing"], json::array({"REVIVEPANEL"}));
  EXPECT_EQ(d[1]["RevivedCount"], 1);
  EXPECT_TRUE(d[1]["panels"]["showing"].empty());
  // Two videos were asked for, yet the count is 1, because a skipped one is not counted.
  EXPECT_EQ(d[2]["WatchVideoCount"], 1);
  EXPECT_EQ(d[2]["ReviveCount"], 1);
}

}  // namespace
