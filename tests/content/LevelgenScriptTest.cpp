// The level generator refuses scripts that could not be played, each with one clear line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Result {
  // Stays -1 unless the command exits normally, so a run killed by a signal matches neither the 0
  // nor the 1 the tests expect.
  int exitCode = -1;
  std::string errors;
};

// Runs levelgen on Minuet's script after `edit`, with the song read through songgen --check.
Result Generate(const std::function<void(json&)>& edit, const std::string& tag) {
  // Each tag has its own folder, so two cases must not share one; the speed test rebuilds this
  // path from its tag to find the scene.
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / ("levelgen-" + tag);
  // Clears what an earlier run left, so a scene or error text found afterwards comes from this
  // run.
  fs::remove_all(dir);
  fs::create_directories(dir / "Scenes");
  const fs::path src = fs::path(VIREON_SOURCE_DIR) / "tools/levelgen/levels/Minuet.json";
  std::ifstream in(src);
  json script = json::parse(in);
  // The edit changes only the parsed copy; the committed script stays as it is and every call
  // starts from it afresh.
  edit(script);
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before levelgen reads it.
  std::ofstream(dir / "script.json") << script.dump();
  // The quotes keep paths with spaces whole for the shell, and only stderr goes to err.txt, which
  // is what the tests search and count lines in.
  const std::string cmd = std::string("'") + VIREON_LEVELGEN + "' '" +
                          (dir / "script.json").string() + "' '" + VIREON_SOURCE_DIR +
                          "/tools/songgen/songs/Minuet.song' '" +
                          (dir / "Scenes" / "Minuet.json").string() + "' --songgen '" +
                          VIREON_SONGGEN + "' 2>'" + (dir / "err.txt").string() + "'";
  Result r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(dir / "err.txt");
  std::ostringstream e;
  // An empty err.txt sets the fail bit on e, but str() still gives the empty string.
  e << err.rdbuf();
  r.errors = e.str();
  return r;
}

TEST(Levelgen, TheCommittedScriptBuilds) {
  Result r = Generate([](json&) {}, "ok");
  EXPECT_EQ(r.exitCode, 0) << r.errors;
}

// One timing window at every speed: the floor (and the corner plates that show it) is as wide
// as the window times the speed, so a faster level forgives a tap as much as a slower one.
TEST(Levelgen, EverySpeedHasTheOneTimingWindow) {
  for (double speed : {1.6, 2.0, 2.2}) {
    SCOPED_TRACE(speed);
    // 1.6, 2.0 and 2.2 give the tags speed-16, speed-20 and speed-22.
    const std::string tag = "speed-" + std::to_string(int(speed * 10));
    Result r = Generate([speed](json& s) { s["speed"] = speed; }, tag);
    // An assertion, since without a successful build there is no scene to parse; it ends the whole
    // test, not just this speed.
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::ifstream in(fs::path(VIREON_BINARY_DIR) / "test-data" / ("levelgen-" + tag) / "Scenes" /
                     "Minuet.json");
    const json scene = json::parse(in);
    // The 0.1 is the 100 ms window in seconds, taken on both sides; speed 2.0 gives a width of 2.0
    // and speed 2.2 gives 2.2.
    const double width = 2 * 0.1 * speed * 5;
    // Zero means not found, so a scene that lacks one of the three fails its expectation below.
    double window = 0, floor = 0, plate = 0;
    // A std::function, because the lambda calls itself to reach nested children; value() with an
    // empty array lets objects without components or children pass.
    std::function<void(const json&)> walk = [&](const json& o) {
      for (const auto& c : o.value("components", json::array())) {
        if (c["type"] == "TurnChart") window = c["windowMs"];
        if (o["name"] == "Segment0" && c["type"] == "BoxCollider") floor = c["size"][0];
      }
      // Keeps the first corner met and ignores later ones.
      if (o["name"] == "Corner" && plate == 0) plate = o["scale"][0];
      for (const auto& child : o.value("children", json::array())) walk(child);
    };
    for (const auto& o : scene["objects"]) walk(o);
    EXPECT_DOUBLE_EQ(window, 100.0);
    EXPECT_NEAR(floor, width, 1e-4);
    EXPECT_NEAR(plate, width, 1e-4);
  }
}

// Each row holds a folder tag, one edit that spoils the script, and a piece of the message
// expected back. Times in the messages follow from the beat: beat 40 is 0.4 + 40 * 0.4 = 16.4 s.
TEST(Levelgen, UnplayableScriptsAreRefusedWithOneLine) {
  // Minuet: 0.4 s a beat from 0.4 s; checkpoint 0 at 20.75 s (beat 50.875).
  const std::vector<std::tuple<const char*, std::function<void(json&)>, const char*>> cases = {
      {"turn-in-jump",
       [](json& s) {
         // Replaces the script's own jumps, leaving one at 24.4 s; the added turn at beat 61 comes
         // 0.4 s later, before the line has landed.
         s["jumps"] = json::array({{{"beat", 60}, {"power", 5}}});
         s["turns"].push_back(61);
       },
       "the line would be in the air"},
      {"checkpoint-on-turn", [](json& s) { s["turns"].push_back(51); },
       "checkpoint 0 at 20.75 s is"},
      {"crown-in-jump",
       [](json& s) {
         // Beat 39 is 16.0 s, so the crown at 16.40 s comes 0.4 s into the jump.
         s["jumps"] = json::array({{{"beat", 39}, {"power", 5}}});
       },
       "crown at 16.40 s lies in a jump"},
      {"turn-after-end", [](json& s) { s["turns"].push_back(146); },
       "the last turn must come at least 0.5 s before the end trigger"},
      {"goal-too-close", [](json& s) { s["goalBeat"] = 147; },
       "the goal must be at least 0.8 s after the end trigger"},
      {"no-checkpoints", [](json& s) { s.erase("checkpoints"); }, "missing key 'checkpoints'"},
      {"line-like-walls", [](json& s) { s["lineColor"] = s["theme"]["wall"]; },
       "and the wall colour #C8574F are too alike"},
      {"train-over-path",
       [](json& s) {
         s["train"] = {{"gap", -12}, {"cars", 3}};
       },
       "train1 runs over the line's path at"},
      {"track-like-sky", [](json& s) { s["theme"]["sky"] = s["theme"]["tileB"]; },
       "the track colour tileA #F3EBDD is too close to the sky"},
      {"track-like-fog-lens",
       [](json& s) {
         // Only 4, 5 and 7 steps per channel away from the track colour #F3EBDD.
         s["lenses"].push_back({{"beat", 60}, {"type", "FogLens"}, {"newColor", "#EFE6D6"}});
       },
       "is too close to the FogLens at beat 60"},
      {"pad-like-line",
       [](json& s) {
         s["jumps"] = json::array({{{"beat", 60}, {"power", 5}, {"color", "#FFA020"}}});
       },
       "the jump pad at beat 60 (#FFA020) is too close to the line colour"},
      {"line-turned-like-walls",
       [](json& s) {
         // The line starts in a good colour here and takes the wall's at beat 60, so colours set
         // during the level must be checked as well as the opening one.
         s["props"].push_back({{"beat", 60}, {"kind", "TailColor"}, {"color", "#C8574F"}});
       },
       "the line colour #C8574F set at beat 60 is too close to the wall colour"},
      {"colour-plate-over-corner",
       [](json& s) {
         // Beat 6 is 2.8 s, the first corner: a plate from beat 5.5 runs over it.
         s["props"].push_back({{"beat", 5.5}, {"kind", "ChangColor"}, {"newColor", "#7E57C2"}});
       },
       "the colour plate at 2.60 s (4 units) meets the corner at 2.80 s"},
      {"fog-over-the-track-ahead",
       [](json& s) {
         // Beat 4 is 2.0 s, 0.8 s before the first corner. The colour is the script's own fog, so
         // only the distances are changed.
         s["lenses"].push_back({{"beat", 4},
                                {"type", "FogLens"},
                                {"StartDis", 14},
                                {"EndDis", 40},
                                {"newColor", s["fog"]["color"]}});
       },
       "the turn at 2.80 s shows"},
      {"line-like-fog",
       [](json& s) {
         // The line is #FFB031, so red is equal and green and blue differ by 8 and 7.
         s["lenses"].push_back({{"beat", 60}, {"type", "FogLens"}, {"newColor", "#FFA838"}});
       },
       "the line (#FFB031) is too close to the FogLens at beat 60"},
      {"orbit-cut-short",
       [](json& s) {
         // Beat 40 is 16.4 s and the orbit needs 15 s, but another camera lens follows after 5.6
         // s.
         s["lenses"].push_back(
             {{"beat", 40}, {"type", "BaseLens"}, {"IsSurround", true}, {"SurroundSpeed", 25}});
       },
       "the orbit lens at 16.40 s runs until 31.40 s but the next camera lens comes at 22.00 s"},
      // Nothing a script says writes outside the content folder or runs without end.
      {"song-outside-the-folder", [](json& s) { s["song"] = "../../Minuet"; },
       "the song name '../../Minuet' cannot name a file"},
      {"a-billion-clouds",
       [](json& s) {
         s["props"].push_back({{"beat", 60}, {"kind", "CloudProps"}, {"count", 1e9}});
       },
       "'count' must be a whole number from 0 to 1000"},
      {"a-level-of-a-year", [](json& s) { s["goalBeat"] = 8e7; }, "a level lasts at most 3600 s"},
      {"no-speed", [](json& s) { s["speed"] = 0; }, "speed 0 is not a speed"},
  };
  for (const auto& [tag, edit, line] : cases) {
    Result r = Generate(edit, tag);
    // Exactly 1, which tells a refusal from a crash (-1) or a command the shell could not find
    // (127).
    EXPECT_EQ(r.exitCode, 1) << tag;
    EXPECT_NE(r.errors.find(line), std::string::npos) << tag << ": " << r.errors;
    // One newline means one complaint: a second message would make it two, and a silent failure
    // none.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << tag << ": " << r.errors;
  }
}

}  // namespace
