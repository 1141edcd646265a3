// Every level as a player meets it, played headless in auto mode through the real executable
// (level 0 from the build, levels 1 to 5 from their packages): watched from the player's seat
// (the driver's `sight` check, docs/track.md), every turn must show the head on screen, in
// front and readable; heard, every turn must fall on an onset of the level's song.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "DriverRun.h"
#include "LevelPackages.h"
#include "SongOnsets.h"
#include "game/core/GameConfig.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Of the median onset strength at the song's beats.
constexpr double kOnsetShare = 0.5;

std::string LevelName(int id) {
  return std::string(vireon::GameConfig::LevelNames[id]);
}

// The `dump sight` of an auto run of the level, or a null json with the reason in `why`. Each
// test names its own data folder (`tag`): ctest runs them side by side.
json Sight(int id, const std::string& tag, std::string& why) {
  const std::string name = LevelName(id);
  const std::string dir = FreshDataDir("sight-" + tag + "-" + eng::Ascii::Lower(name));
  if (id > 0) {
    InstallPackage(dir, name);
  }
  DriverRun run =
      RunDriver("level " + name + "\nsight on\nauto on\nstart\nwait 150\ndump sight\nquit\n", dir);
  if (run.exitCode != 0) {
    why = run.errors;
    return {};
  }
  for (const auto& l : run.lines)
    if (l.rfind("{\"frames\"", 0) == 0) return json::parse(l);
  why = "no sight dump";
  return {};
}

class LevelSight : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const std::string name = LevelName(GetParam());
    if (!fs::exists(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (name + ".json")))
      GTEST_SKIP() << "level scenes not generated (target levels)";
    if (GetParam() > 0 && !fs::exists(PackageOf(name)))
      GTEST_SKIP() << "packages not built (target packages)";
  }
};

TEST_P(LevelSight, EveryTurnFallsOnAnOnsetOfItsSong) {
  std::string why;
  const json sight = Sight(GetParam(), "onset", why);
  ASSERT_FALSE(sight.is_null()) << why;
  const std::string song(vireon::GameConfig::AuditionNames[GetParam()]);
  const fs::path music = fs::path(VIREON_BINARY_DIR) / "content" / "Audios" / "Music";
  std::ifstream metaFile(music / (song + ".json"));
  if (!metaFile) GTEST_SKIP() << "songs are not rendered";
  const json meta = json::parse(metaFile);
  auto onsets = SongOnsets::FromOgg(music / (song + ".ogg"));
  ASSERT_TRUE(onsets) << "cannot decode " << song;
  const double first = meta["firstBeatSeconds"], spb = meta["secondsPerBeat"];
  const int beats = meta["beatCount"];
  std::vector<double> atBeats;
  atBeats.reserve(size_t(std::max(0, beats)));
  for (int b = 0; b < beats; ++b) atBeats.push_back(onsets->StrengthAt(first + b * spb));
  std::vector<double> sorted = atBeats;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  // A turn is heard when the song's onset at it is at least half as strong as its typical
  // beat: the beats carry the kick, the bass and the chord, what a player taps to.
  const double floor = kOnsetShare * median;
  std::ostringstream silent;
  int turns = 0, heard = 0;
  double weakest = 1e9;
  for (const auto& m : sight["moments"]) {
    if (m["kind"] != "turn") continue;
    ++turns;
    const double t = m["time"];
    const double strength = onsets->StrengthAt(t);
    weakest = std::min(weakest, strength / median);
    if (strength >= floor) {
      ++heard;
      continue;
    }
    silent << "\n  turn at " << t << " s (beat " << (t - first) / spb << "): onset " << strength
           << " of the " << floor << " needed";
  }
  RecordProperty("turns", turns);
  RecordProperty("heardTurns", heard);
  RecordProperty("weakestTurnOfMedianBeat", std::to_string(weakest));
  EXPECT_GT(turns, 20);
  EXPECT_EQ(heard, turns) << song << ": " << turns - heard << " of " << turns
                          << " turns fall where the song has no onset (median beat onset " << median
                          << ")" << silent.str();
}

TEST_P(LevelSight, HeadOnScreenInFrontAndReadableAtEveryTurn) {
  std::string why;
  const json sight = Sight(GetParam(), "view", why);
  ASSERT_FALSE(sight.is_null()) << why;
  int turns = 0;
  std::vector<double> ahead;  // each turn's look-ahead, seconds
  for (const auto& m : sight["moments"]) {
    if (m["kind"] != "turn") continue;
    ++turns;
    ahead.push_back(m["lookAhead"].get<double>());
  }
  EXPECT_GT(turns, 20);
  // Every turn shows the track coming (a "short look-ahead" problem otherwise).
  ASSERT_EQ(ahead.size(), size_t(turns));
  std::sort(ahead.begin(), ahead.end());
  EXPECT_GE(ahead.front(), 1.5);
  std::cout << LevelName(GetParam()) << ": look-ahead at the turns " << ahead.front()
            << " s at least, median " << ahead[ahead.size() / 2] << " s\n";
  RecordProperty("shortestLookAhead", std::to_string(ahead.front()));
  std::ostringstream problems;
  for (const auto& p : sight["problems"]) problems << "\n  " << p.dump();
  for (const auto& h : sight["hidden"]) problems << "\n  hidden " << h.dump();
  EXPECT_TRUE(sight["problems"].empty() && sight["hidden"].empty())
      << LevelName(GetParam()) << ", " << sight["problems"].size()
      << " problems at turns and jumps, " << sight["hidden"].size()
      << " stretches with the head hidden:" << problems.str();
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSight, ::testing::Range(0, 6), [](const auto& info) {
  return std::string(vireon::GameConfig::AuditionNames[info.param]);
});

// The check sees what spoils a turn: level 0's scene with one fault put in, watched to just past
// its first turn (2.8 s).
TEST(TurnSight, SeesEachWayAViewIsSpoiled) {
  const fs::path scene = fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / "Minuet.json";
  if (!fs::exists(scene)) GTEST_SKIP() << "level scenes not generated";
  struct Case {
    const char* fault;
    std::function<void(json& objects)> spoil;
    const char* kind;
  };
  auto each = [](json& objects, auto&& fn) {
    std::function<void(json&)> walk = [&](json& list) {
      for (auto& o : list) {
        for (auto& c : o["components"]) fn(o, c);
        if (o.contains("children")) walk(o["children"]);
      }
    };
    walk(objects);
  };
  const std::vector<Case> cases = {
      // A block between the camera and the first corner, as a pillar would stand.
      {"a block in front",
       [](json& objects) {
         objects.push_back({{"name", "Block"},
                            {"position", {-4, 6.5, 24}},
                            {"scale", {4, 4, 4}},
                            {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}}});
       },
       "hidden"},
      // The fog closed to nothing in the sky's colour: a white-out.
      {"a white-out",
       [&](json& objects) {
         each(objects, [](json&, json& c) {
           if (c["type"] == "SceneRenderSettings") {
             c["fogStartDistance"] = 0;
             c["fogEndDistance"] = 0.01;
             c["fogColor"] = {1, 1, 1, 1};
           }
           if (c["type"] == "Camera") c["backgroundColor"] = {1, 1, 1, 1};
         });
       },
       "washed-out"},
      // The rig aimed well beside the line.
      {"the camera aimed aside",
       [&](json& objects) {
         each(objects, [](json&, json& c) {
           if (c["type"] == "CameraController" || c["type"] == "BaseLens")
             c["AddPosition"] = {18, 0, 0};
         });
       },
       "off-centre"},
      // The fog closed in to just past the head, in a colour the line still reads against:
      // the head is seen, the track ahead is not.
      {"fog just past the head",
       [&](json& objects) {
         each(objects, [](json&, json& c) {
           if (c["type"] == "SceneRenderSettings") {
             c["fogStartDistance"] = 24;
             c["fogEndDistance"] = 40;
           }
         });
       },
       "short look-ahead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::ifstream in(scene);
    json doc = json::parse(in);
    c.spoil(doc["objects"]);
    const std::string dir = FreshDataDir(std::string("sight-spoiled-") + c.kind);
    const std::string file = dir + "/spoiled.json";
    std::ofstream(file) << doc.dump();
    DriverRun run = RunDriver("sight on\nauto on\nstart\nwait 3\ndump sight\nquit\n", dir,
                              "--scene '" + file + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    json sight;
    for (const auto& l : run.lines)
      if (l.rfind("{\"frames\"", 0) == 0) sight = json::parse(l);
    ASSERT_FALSE(sight.is_null());
    ASSERT_FALSE(sight["moments"].empty()) << "no turn seen";
    bool found = false;
    for (const auto& p : sight["problems"])
      found |= p["kind"] == c.kind && std::abs(p["turn"].get<double>() - 2.8) < 0.05;
    EXPECT_TRUE(found) << "no " << c.kind << " problem at the first turn: " << sight.dump();
  }
}

}  // namespace
