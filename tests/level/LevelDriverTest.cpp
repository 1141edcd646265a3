// The fixture level played through the real executable's driver: the goal, a fall, a revive
// and a new player's first run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "DriverRun.h"
#include "FixtureSong.h"

using nlohmann::json;

namespace {

// Taps that make both turns: turn 1 at 10 s, turn 2 at 20 s of the line's clock.
const char* kBothTurns =
    "frames 2\n"
    "start\n"
    "wait 10\n"
    "tap\n"
    "wait 10\n"
    "tap\n";

// After both turns, past the checkpoint (20.75 s) and the second diamond (22 s): a tap at
// 22.3 s turns the line off the floor onto the kill volume.
std::string DeathAfterCheckpoint() {
  return std::string(kBothTurns) + "wait 2.3\ntap\nwait 2.5\ndump session\n";
}

struct Played {
  DriverRun run;
  std::vector<json> dumps;
};

Played Play(const std::string& name, const std::string& script, bool newPlayer) {
  EnsureFixtureSong();
  const std::string dir = FreshDataDir("level-driver-" + name);
  const std::string seed = dir + "/../" + name + ".seed.json";
  // Lives to pay a revive with, through the revive panel.
  std::ofstream(seed)
      << json{{"Vireon2_0530", json{{"newPlayer", newPlayer}, {"Heart", 3}}.dump()}}.dump();
  Played p;
  p.run = RunDriver(script + "quit\n", dir,
                    "--scene '" + FixtureScenePath() + "' --seed-prefs '" + seed + "'");
  for (const auto& line : p.run.lines)
    if (!line.empty() && line[0] == '{') p.dumps.push_back(json::parse(line));
  return p;
}

std::vector<std::string> Requested(const json& session) {
  return session["panels"]["requested"].get<std::vector<std::string>>();
}

}  // namespace

TEST(LevelDriver, TapsOnTheBeatReachTheGoal) {
  Played p = Play("goal", std::string(kBothTurns) + "wait 6\ndump session\ndump prefs\n", true);
  ASSERT_EQ(p.run.exitCode, 0) << p.run.errors;
  ASSERT_EQ(p.dumps.size(), 2u) << p.run.errors;
  const json& s = p.dumps[0];
  EXPECT_FLOAT_EQ(s["gamePercent"].get<float>(), 1.0f);
  EXPECT_EQ(s["diaCount"], 2);
  EXPECT_EQ(s["tempDiaCount"], 0);
  EXPECT_EQ(s["crownCount"], 1);
  EXPECT_EQ(s["line"]["lineStatus"], "Idle");
  EXPECT_EQ(s["line"]["active"], false);  // the head goes at the goal
  EXPECT_EQ(s["line"]["respawnCount"], 1);
  EXPECT_EQ(Requested(s), std::vector<std::string>{"SUCCEDPANEL"});
  EXPECT_NE(s["camera"], nullptr);
  // The crown of level 0, first slot, is in the record; the first win ends the new player.
  const json record = json::parse(p.dumps[1]["Vireon2_0530"].get<std::string>());
  EXPECT_EQ(record["CloudSkinCollectCrown"][0], 1);
  EXPECT_EQ(record["CloudSkinCollectCrown"][1], 0);
  EXPECT_EQ(record["newPlayer"], false);
  EXPECT_NE(p.run.errors.find("Crown: "), std::string::npos);
}

TEST(LevelDriver, MissedTurnFallsOntoTheKillVolumeAndDies) {
  Played p = Play("fall", "frames 2\nstart\nwait 13\ndump session\n", false);
  ASSERT_EQ(p.run.exitCode, 0) << p.run.errors;
  ASSERT_EQ(p.dumps.size(), 1u);
  const json& s = p.dumps[0];
  const float clock = s["line"]["timeCount"];
  EXPECT_GT(clock, 10.2f);  // ran off the floor past the turn, then fell
  EXPECT_LT(clock, 12.5f);
  EXPECT_NEAR(s["gamePercent"].get<float>(), clock / float(kFixtureSongSeconds), 1e-5);
  EXPECT_EQ(s["line"]["lineStatus"], "Idle");
  EXPECT_LT(s["line"]["position"][1].get<float>(), -2.0f);
  EXPECT_EQ(s["diaCount"], 0);  // Diamond1 was never carried past a checkpoint
  EXPECT_EQ(s["tempDiaCount"], 0);
  // No checkpoint passed: straight to the result.
  EXPECT_EQ(Requested(s), std::vector<std::string>{"SUCCEDPANEL"});
  EXPECT_NE(p.run.errors.find("OnCollisionEnter: KillVolume"), std::string::npos);
}

TEST(LevelDriver, ReviveResumesAtTheCheckpoint) {
  const std::string script = DeathAfterCheckpoint() +
                             "revive\n"
                             "dump session\n"
                             "dump object Pickups/Diamond1\n"
                             "dump object Pickups/Diamond2\n"
                             "dump object Pickups/Diamond1/Model\n"
                             "dump object Pickups/Diamond2/Model\n"
                             "dump object Pickups/Diamond2/Effect\n"
                             "frames 1\n"
                             "dump session\n"
                             "start\n"
                             "wait 6\n"
                             "dump session\n";
  Played p = Play("revive", script, false);
  ASSERT_EQ(p.run.exitCode, 0) << p.run.errors;
  ASSERT_EQ(p.dumps.size(), 9u);

  const json& dead = p.dumps[0];
  EXPECT_EQ(dead["line"]["lineStatus"], "Idle");
  EXPECT_EQ(dead["diaCount"], 1);      // Diamond1, secured at the checkpoint
  EXPECT_EQ(dead["tempDiaCount"], 0);  // Diamond2, picked after it, is lost
  EXPECT_EQ(Requested(dead), std::vector<std::string>{"REVIVEPANEL"});
  EXPECT_NEAR(dead["gamePercent"].get<float>(), dead["line"]["timeCount"].get<float>() / 30.0f,
              1e-5);
  // The end-of-run step already put the line at the checkpoint.
  EXPECT_NEAR(dead["line"]["position"][0].get<float>(), 100.0f, 1e-3);
  EXPECT_NEAR(dead["line"]["position"][2].get<float>(), 107.5f, 1e-3);

  const json& revived = p.dumps[1];
  EXPECT_NEAR(revived["line"]["timeCount"].get<float>(), 20.75f + 0.15f, 1e-4);
  EXPECT_EQ(revived["line"]["mainObjects"]["Forward"], json::array({0.0, 0.0, 0.0}));  // Respawn0
  EXPECT_EQ(revived["RevivedCount"], 1);
  EXPECT_EQ(revived["IsRevive"], false);
  EXPECT_EQ(revived["diaCount"], 1);
  EXPECT_EQ(revived["crownCount"], 1);  // the crown at 15 s stays counted
  EXPECT_TRUE(revived["panels"]["showing"].empty());
  // Both diamonds are shown again, models on and bursts off.
  for (int i : {2, 3, 4, 5}) EXPECT_EQ(p.dumps[i]["activeSelf"], true) << p.dumps[i].dump();
  EXPECT_EQ(p.dumps[6]["activeSelf"], false);
  // Waiting for the tap: it stays at the checkpoint.
  EXPECT_NEAR(p.dumps[7]["line"]["position"][2].get<float>(), 107.5f, 1e-3);

  const json& won = p.dumps[8];
  EXPECT_FLOAT_EQ(won["gamePercent"].get<float>(), 1.0f);
  EXPECT_EQ(won["diaCount"], 2);  // Diamond2 lay ahead of the checkpoint and was taken again
  EXPECT_EQ(Requested(won), (std::vector<std::string>{"REVIVEPANEL", "SUCCEDPANEL"}));
}

TEST(LevelDriver, NewPlayersFirstRunGoesToTheResult) {
  Played p = Play("newplayer", DeathAfterCheckpoint() + "dump prefs\n", true);
  ASSERT_EQ(p.run.exitCode, 0) << p.run.errors;
  ASSERT_EQ(p.dumps.size(), 2u);
  EXPECT_EQ(Requested(p.dumps[0]), std::vector<std::string>{"SUCCEDPANEL"});
  const json record = json::parse(p.dumps[1]["Vireon2_0530"].get<std::string>());
  EXPECT_EQ(record["newPlayer"], false);
  EXPECT_EQ(record["IsProtocol"], true);
  EXPECT_EQ(record["IsProtocolNew"], true);
}

TEST(LevelDriver, BadCommandsFailTheRun) {
  Played p = Play("bad", "revive\nkey Tab\nauto maybe\nlevel Nowhere\n", false);
  EXPECT_NE(p.run.exitCode, 0);
  EXPECT_NE(p.run.errors.find("no revive is offered"), std::string::npos) << p.run.errors;
  EXPECT_NE(p.run.errors.find("usage: key"), std::string::npos);
  EXPECT_NE(p.run.errors.find("no level named"), std::string::npos);
}
