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
  // Stays -1 when the command did not end by a normal exit, for example when a signal killed the
  // shell, so it matches neither the 0 nor the 1 that the tests expect.
  int exitCode = -1;
  std::string errors;
};

// Runs levelgen on Minuet's script after `edit`, with the song read through songgen --check.
Result Generate(const std::function<void(json&)>& edit, const std::string& tag) {
  // Each tag gets its own folder, emptied first, so an err.txt or scene left by an earlier run
  // cannot be taken for this one's. Two cases with the same tag would overwrite each other's
  // files.
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / ("levelgen-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir / "Scenes");
  const fs::path src = fs::path(VIREON_SOURCE_DIR) / "tools/levelgen/levels/Minuet.json";
  std::ifstream in(src);
  // Read afresh from the source tree on each call, so one case's edit never carries over to the
  // next and the committed script is not changed.
  json script = json::parse(in);
  edit(script);
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the generator opens it.
  std::ofstream(dir / "script.json") << script.dump();
  const std::string cmd = std::string(VIREON_PYTHON) + " '" + VIREON_SOURCE_DIR +
                          "/tools/levelgen/levelgen.py' '" + (dir / "script.json").string() +
                          "' '" + VIREON_SOURCE_DIR + "/tools/songgen/songs/Minuet.song' '" +
                          (dir / "Scenes" / "Minuet.json").string() + "' --songgen '" +
                          VIREON_SONGGEN + "' 2>'" + (dir / "err.txt").string() + "'";
  Result r;
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself, so it has to be unpacked before
  // comparing.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(dir / "err.txt");
  std::ostringstream e;
  e << err.rdbuf();
  r.errors = e.str();
  return r;
}

TEST(Levelgen, TheCommittedScriptBuilds) {
  // The empty edit is the baseline: with it passing, a refusal below comes from the case's own
  // change.
  Result r = Generate([](json&) {}, "ok");
  EXPECT_EQ(r.exitCode, 0) << r.errors;
}

TEST(Levelgen, UnplayableScriptsAreRefusedWithOneLine) {
  // Minuet: 0.4 s a beat from 0.4 s; checkpoint 0 at 20.75 s (beat 50.875).
  const std::vector<std::tuple<const char*, std::function<void(json&)>, const char*>> cases = {
      {"turn-in-jump",
       [](json& s) {
         // json::array keeps the outer list an array, while the key and value pairs inside become
         // one object. The jump starts at 0.4 + 60 * 0.4 = 24.4 s and the added turn comes one
         // beat later, at 24.8 s.
         s["jumps"] = json::array({{{"beat", 60}, {"power", 5}}});
         s["turns"].push_back(61);
       },
       "the line would be in the air"},
      {"checkpoint-on-turn", [](json& s) { s["turns"].push_back(51); },
       "checkpoint 0 at 20.75 s is"},
      {"crown-in-jump",
       [](json& s) {
         // Beat 39 is 16.0 s, one beat before the crown at 16.40 s.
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
         // The same colour as the wall in the line-like-walls case, but set during the run instead
         // of at its start.
         s["props"].push_back({{"beat", 60}, {"kind", "TailColor"}, {"color", "#C8574F"}});
       },
       "the line colour #C8574F set at beat 60 is too close to the wall colour"},
      {"window-too-narrow", [](json& s) { s["speed"] = 2.8; },
       "speed 2.8 leaves a timing window of +-71 ms at the corners; at least +-80 ms needed"},
      {"orbit-cut-short",
       [](json& s) {
         // Beat 40 is 16.4 s; the orbit needs 15 s, while the next camera lens comes at beat 54,
         // 22.0 s.
         s["lenses"].push_back(
             {{"beat", 40}, {"type", "BaseLens"}, {"IsSurround", true}, {"SurroundSpeed", 25}});
       },
       "the orbit lens at 16.40 s runs until 31.40 s but the next camera lens comes at 22.00 s"},
  };
  for (const auto& [tag, edit, line] : cases) {
    Result r = Generate(edit, tag);
    // An uncaught Python exception also exits with 1, so the two checks below are what tell a
    // refusal from a crash.
    EXPECT_EQ(r.exitCode, 1) << tag;
    EXPECT_NE(r.errors.find(line), std::string::npos) << tag << ": " << r.errors;
    // Counts newlines: a traceback or a second complaint gives more than one, and a message
    // without its line end gives none.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << tag << ": " << r.errors;
  }
}

}  // namespace
