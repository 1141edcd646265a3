// A level made from a song with known beats, played through the real executable: mounted as a
// level package the way a downloaded level is (in a shipped level's place, so `level NAME`
// loads it), watched from the player's seat in auto mode (TurnSight finds no problem) and
// played by eye with a normal error of sd 35 ms (at least half the runs finish, normal
// difficulty). 10 seeded runs by default; VIREON_GENERATED_RUNS=100 plays the full set.
#include <gtest/gtest.h>
#include <zip.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "DriverRun.h"
#include "KnownBeatsSong.h"
#include "engine/io/Ascii.h"
#include "game/core/GameConfig.h"
#include "game/levelgen/GenerateLevelFromAnalysis.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int Runs() {
  const char* env = std::getenv("VIREON_GENERATED_RUNS");
  return env && std::atoi(env) > 0 ? std::atoi(env) : 10;
}

struct Played {
  vireon::SongAnalysis song;
  vireon::GeneratedLevel level;
  std::string dataDir, name;
};

// The level of shipped level `id`'s song under a moving tempo, as a package in a fresh data
// folder's "SaveData/".
bool Mount(int id, const std::string& tag, Played& out, std::string& why) {
  out.name = std::string(vireon::GameConfig::LevelNames[std::size_t(id)]);
  const std::string song(vireon::GameConfig::AuditionNames[std::size_t(id)]);
  const fs::path ogg = fs::path(VIREON_BINARY_DIR) / "content/Audios/Music" / (song + ".ogg");
  if (!fs::exists(ogg)) {
    why = "songs are not rendered";
    return false;
  }
  const TempoMap tempo{{{0, 1.0}, {24, 1.12}, {72, 0.9}}, 0.06, 16, true};
  if (!KnownBeatsAnalysis(fs::path(VIREON_SOURCE_DIR) / "tools/songgen/songs" / (song + ".song"),
                          tempo, out.song, why))
    return false;
  if (!vireon::GenerateLevelFromAnalysis(out.song, vireon::SongDifficulty::Normal, out.name, song,
                                         out.level, why))
    return false;
  out.dataDir = FreshDataDir("generated-" + tag + "-" + eng::Ascii::Lower(song));
  fs::create_directories(fs::path(out.dataDir) / "SaveData");
  const std::string file =
      (fs::path(out.dataDir) / "SaveData" / eng::Ascii::Lower(out.name)).string();
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) {
    why = "cannot write " + file;
    return false;
  }
  const std::string audio = Slurp(ogg);
  const std::string png(out.level.tilePng.begin(), out.level.tilePng.end());
  const std::vector<std::pair<std::string, const std::string*>> entries = {
      {"Scenes/" + out.name + ".json", &out.level.sceneJson},
      {"Audios/Music/" + song + ".ogg", &audio},
      {"Audios/Music/" + song + ".json", &out.level.songMetaJson},
      {"Textures/" + song + "/tile.png", &png}};
  for (const auto& [name, bytes] : entries) {
    zip_source_t* s = zip_source_buffer(z, bytes->data(), bytes->size(), 0);
    zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  }
  if (zip_close(z) != 0) {
    why = "cannot finish " + file;
    return false;
  }
  std::ofstream(out.dataDir + ".seed.json")
      << json{{"Vireon2_0530", json{{"newPlayer", false}}.dump()}}.dump();
  return true;
}

std::vector<json> Dumps(const DriverRun& run) {
  std::vector<json> out;
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') out.push_back(json::parse(l));
  return out;
}

class GeneratedLevelRun : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedLevelRun, AutoRunShowsEveryTurnAndFinishes) {
  Played p;
  std::string why;
  if (!Mount(GetParam(), "sight", p, why)) GTEST_SKIP() << why;
  DriverRun run =
      RunDriver("level " + p.name +
                    "\nsight on\nauto on\nstart\nbot wait 200\ndump sight\ndump session\nquit\n",
                p.dataDir, "--seed-prefs '" + p.dataDir + ".seed.json'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto dumps = Dumps(run);
  ASSERT_EQ(dumps.size(), 2u) << run.errors;
  const json& sight = dumps[0];
  EXPECT_TRUE(sight["problems"].empty()) << sight["problems"].dump();
  EXPECT_TRUE(sight["hidden"].empty()) << sight["hidden"].dump();
  EXPECT_GE(dumps[1]["gamePercent"].get<double>(), 1.0) << "the auto run did not finish";
}

TEST_P(GeneratedLevelRun, HalfTheGaussianRunsByEyeFinish) {
  Played p;
  std::string why;
  if (!Mount(GetParam(), "gauss", p, why)) GTEST_SKIP() << why;
  std::ostringstream script;
  const int runs = Runs();
  for (int s = 1; s <= runs; ++s)
    script << "level " << p.name << "\nbot eye " << s
           << " 35 gauss\nstart\nbot wait 200\ndump bot\ndump session\n";
  script << "quit\n";
  DriverRun run = RunDriver(script.str(), p.dataDir, "--seed-prefs '" + p.dataDir + ".seed.json'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto dumps = Dumps(run);
  ASSERT_EQ(dumps.size(), std::size_t(2 * runs)) << run.errors;
  int finished = 0;
  for (std::size_t i = 1; i < dumps.size(); i += 2)
    finished += dumps[i]["gamePercent"].get<double>() >= 1.0 ? 1 : 0;
  const std::size_t turns = dumps[0]["turns"].get<std::size_t>();
  std::cout << p.name << " (generated, normal, " << turns
            << " turns): by eye, gaussian sd 35 ms: " << finished << "/" << runs << " finished\n";
  RecordProperty("gaussianByEyeRate", std::to_string(double(finished) / runs));
  EXPECT_GE(double(finished) / runs, 0.5);
}

// Spring and City: a gentle song and a busy one, each under a moving tempo.
INSTANTIATE_TEST_SUITE_P(KnownBeats, GeneratedLevelRun, ::testing::Values(1, 3));

}  // namespace
