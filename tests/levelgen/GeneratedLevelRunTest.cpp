// A level made from a song, played through the real executable: mounted as a
// level package the way a downloaded level is (in a shipped level's place, so `level NAME`
// loads it), watched from the player's seat in auto mode (TurnSight finds no problem) and
// played by eye with a normal error of sd 35 ms (at least half the runs finish, normal
// difficulty). The songs: our note files with known beats under a moving tempo, and the same
// songs as recordings (rendered with real instruments) through the decoder and the analyser a
// player's file goes through. 10 seeded runs by default; VIREON_GENERATED_RUNS=100 plays the
// full set.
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
#include "SongOnsets.h"
#include "engine/io/Ascii.h"
#include "engine/io/Files.h"
#include "game/core/GameConfig.h"
#include "game/levelgen/GenerateLevelFromAnalysis.h"
#include "game/mymusic/SongAnalyser.h"
#include "game/mymusic/SongDecoder.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  return eng::Files::ReadFile(p).value_or("");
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

struct Source {
  int id;         // the shipped level whose song is used and whose place the level takes
  bool recorded;  // the rendered audio analysed, else the note file's known beats
};

std::string Label(const Source& s) {
  return std::string(vireon::GameConfig::AuditionNames[std::size_t(s.id)]) +
         (s.recorded ? "Recorded" : "KnownBeats");
}

// The level of the song of shipped level `source.id`, as a package in a fresh data folder's
// "SaveData/".
bool Mount(const Source& source, const std::string& tag, Played& out, std::string& why) {
  const int id = source.id;
  out.name = std::string(vireon::GameConfig::LevelNames[std::size_t(id)]);
  const std::string song(vireon::GameConfig::AuditionNames[std::size_t(id)]);
  const fs::path ogg = fs::path(VIREON_BINARY_DIR) / "content/Audios/Music" / (song + ".ogg");
  if (!fs::exists(ogg)) {
    why = "songs are not rendered";
    return false;
  }
  if (source.recorded) {
    vireon::DecodedSong decoded;
    if (!vireon::SongDecoder::Decode(ogg, decoded, why) ||
        !vireon::SongAnalyser::Analyse(decoded, out.song, why))
      return false;
  } else {
    const TempoMap tempo{{{0, 1.0}, {24, 1.12}, {72, 0.9}}, 0.06, 16, true};
    if (!KnownBeatsAnalysis(fs::path(VIREON_SOURCE_DIR) / "tools/songgen/songs" / (song + ".song"),
                            tempo, out.song, why))
      return false;
  }
  if (!vireon::GenerateLevelFromAnalysis(out.song, vireon::SongDifficulty::Normal, out.name, song,
                                         out.level, why))
    return false;
  out.dataDir = FreshDataDir("generated-" + tag + "-" + eng::Ascii::Lower(Label(source)));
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

class GeneratedLevelRun : public ::testing::TestWithParam<Source> {};

// Every turn on an onset the analysis detected (within 10 ms), and, for a recording, on an
// onset a player hears, measured apart from the analysis: the song's own spectral flux at the
// turn against half of it at the song's typical detected beat (the shipped levels' floor,
// tests/content/TurnSightTest.cpp).
TEST_P(GeneratedLevelRun, EveryTurnFallsOnAnOnset) {
  Played p;
  std::string why;
  if (!Mount(GetParam(), "onset", p, why)) GTEST_SKIP() << why;
  std::vector<double> turns;
  const json scene = json::parse(p.level.sceneJson);
  for (const auto& o : scene["objects"])
    if (o["name"] == "TurnChart") turns = o["components"][0]["times"].get<std::vector<double>>();
  ASSERT_GT(turns.size(), 20u);
  double worst = 0;
  for (const double t : turns) {
    double nearest = 1e9;
    for (const auto& o : p.song.onsets) nearest = std::min(nearest, std::fabs(o.time - t));
    worst = std::max(worst, nearest);
  }
  EXPECT_LE(worst, 0.010) << "a turn " << worst * 1000 << " ms from the nearest detected onset";
  if (!GetParam().recorded) return;
  const std::string song(vireon::GameConfig::AuditionNames[std::size_t(GetParam().id)]);
  const auto heard =
      SongOnsets::FromOgg(fs::path(VIREON_BINARY_DIR) / "content/Audios/Music" / (song + ".ogg"));
  ASSERT_TRUE(heard);
  std::vector<double> atBeats;
  for (const double b : p.song.beats) atBeats.push_back(heard->StrengthAt(b));
  std::sort(atBeats.begin(), atBeats.end());
  const double floor = 0.5 * atBeats[atBeats.size() / 2];
  // The analyser and this flux disagree a little on which onsets are strong: a few turns may
  // come at 3/4 of the floor (measured: 1 of 54 on Spring, 2 of 118 on City, 1 of 135 on Dragon
  // Quest), none where the song is quiet.
  int weak = 0, silent = 0;
  std::ostringstream quiet;
  for (const double t : turns) {
    const double strength = heard->StrengthAt(t);
    if (strength >= floor) continue;
    ++weak;
    silent += strength < 0.75 * floor ? 1 : 0;
    quiet << "\n  turn at " << t << " s: onset " << strength << " of the " << floor << " needed";
  }
  std::cout << Label(GetParam()) << ": " << weak << " of " << turns.size()
            << " turns below the shipped levels' onset floor" << quiet.str() << "\n";
  EXPECT_EQ(silent, 0) << quiet.str();
  EXPECT_LE(weak, int(turns.size()) / 50 + 1) << quiet.str();
}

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
  std::cout << Label(GetParam()) << " (generated, normal, " << turns
            << " turns): by eye, gaussian sd 35 ms: " << finished << "/" << runs << " finished\n";
  RecordProperty("gaussianByEyeRate", std::to_string(double(finished) / runs));
  EXPECT_GE(double(finished) / runs, 0.5);
}

// Spring and City: a gentle song and a busy one; Dragon Quest, the longest.
INSTANTIATE_TEST_SUITE_P(Songs, GeneratedLevelRun,
                         ::testing::Values(Source{1, false}, Source{3, false}, Source{1, true},
                                           Source{3, true}, Source{4, true}),
                         [](const auto& info) { return Label(info.param); });

}  // namespace
