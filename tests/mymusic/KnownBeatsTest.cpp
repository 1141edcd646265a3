// Beats found in songs whose beats are known: songgen writes each beat's time (the tempo map
// with its changes and rubato) into the metadata, and FluidSynth plays the notes on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/mymusic/SongAnalyser.h"

namespace vireon {
namespace {

namespace fs = std::filesystem;

struct KnownSong {
  const char* name;
  bool level;           ///< a shipped level song (steady tempo) rather than a test song
  double minFound;      ///< share of the known beats with a detected beat within 20 ms
  double minOnGrid;     ///< share of the detected beats within 20 ms of a known beat or half-beat
  double minBarsRight;  ///< share of the detected bar starts on a known bar start
};

// Nearest distance from `t` to a sorted list.
double Nearest(const std::vector<double>& sorted, double t) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
  double d = 1e9;
  if (it != sorted.end()) d = *it - t;
  if (it != sorted.begin()) d = std::min(d, t - *(it - 1));
  return d;
}

class KnownBeats : public ::testing::TestWithParam<KnownSong> {};

TEST_P(KnownBeats, DetectedWithin20Ms) {
#ifndef VIREON_MYMUSIC_SONGS
  GTEST_SKIP() << "test songs not rendered (no FluidSynth)";
#else
  const KnownSong& c = GetParam();
  const fs::path dir = c.level ? fs::path(VIREON_BINARY_DIR) / "content/Audios/Music"
                               : fs::path(VIREON_MYMUSIC_SONGS);
  std::ifstream in(dir / (std::string(c.name) + ".json"));
  const auto meta = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(meta.is_discarded());
  std::vector<double> known;
  if (meta.contains("beats")) {
    known = meta["beats"].get<std::vector<double> >();
  } else {  // a steady song
    for (int k = 0; k < meta.at("beatCount").get<int>(); ++k)
      known.push_back(meta.at("firstBeatSeconds").get<double>() +
                      k * meta.at("secondsPerBeat").get<double>());
  }
  const int perBar = meta.at("beatsPerBar").get<int>();

  DecodedSong song;
  SongAnalysis a;
  std::string error;
  ASSERT_TRUE(SongDecoder::Decode(dir / (std::string(c.name) + ".ogg"), song, error)) << error;
  ASSERT_TRUE(SongAnalyser::Analyse(song, a, error)) << error;

  std::vector<double> grid;  // beats and the points halfway between them (eighths taken for beats)
  for (size_t i = 0; i < known.size(); ++i) {
    grid.push_back(known[i]);
    if (i + 1 < known.size()) grid.push_back(0.5 * (known[i] + known[i + 1]));
  }
  size_t found = 0, onBeat = 0, onGrid = 0, barsRight = 0;
  std::string misses;
  for (double k : known) {
    if (Nearest(a.beats, k) <= 0.02)
      ++found;
    else if (misses.size() < 400)
      misses += " " + std::to_string(k).substr(0, 6);
  }
  for (double b : a.beats) {
    onBeat += Nearest(known, b) <= 0.02;
    onGrid += Nearest(grid, b) <= 0.02;
  }
  std::vector<double> bars;
  for (size_t i = 0; i < known.size(); i += size_t(perBar)) bars.push_back(known[i]);
  for (int d : a.downbeats) barsRight += Nearest(bars, a.beats[size_t(d)]) <= 0.02;
  const double shareFound = double(found) / double(known.size());
  const double shareOnBeat = a.beats.empty() ? 0 : double(onBeat) / double(a.beats.size());
  const double shareOnGrid = a.beats.empty() ? 0 : double(onGrid) / double(a.beats.size());
  const double shareBars = a.downbeats.empty() ? 0 : double(barsRight) / double(a.downbeats.size());
  std::printf(
      "%-12s known %3zu found %3zu (%5.1f%%)  detected %3zu: on a beat %5.1f%%, on a beat or "
      "half-beat %5.1f%%  bars right %5.1f%%\n",
      c.name, known.size(), found, 100 * shareFound, a.beats.size(), 100 * shareOnBeat,
      100 * shareOnGrid, 100 * shareBars);
  EXPECT_GE(shareFound, c.minFound) << "missed:" << misses;
  EXPECT_GE(shareOnGrid, c.minOnGrid);
  EXPECT_GE(shareBars, c.minBarsRight);
#endif
}

// The floors are what the analysis reaches today, a few points down; where a floor is under
// 0.9 found, that song misses the 20 ms goal (tempo octave or phase lost in the passage named).
INSTANTIATE_TEST_SUITE_P(
    Songs, KnownBeats,
    ::testing::Values(
        // songgen test songs: a jump from 100 to 126 bpm and a ritardando, rubato 3 %
        KnownSong{"Drift", false, 0.95, 0.88, 0.8},
        // a waltz without drums, rubato 5 %, held back and pressed on over a phrase each
        KnownSong{"Waltz", false, 0.9, 0.85, 0.85},
        // "real recordings": public-domain scores on GM piano and strings, rubato 2-4 %
        // even sixteenths, bass only on the half bar: taken at eighths, off by a sixteenth in
        // bars 6-8
        KnownSong{"Prelude", false, 0.85, 0.75, 0.35},
        // the unison call with rests and off-beat notes (bars 1-4) is lost
        KnownSong{"Nachtmusik", false, 0.7, 0.65, 0.7},
        KnownSong{"Entertainer", false, 0.97, 0.93, 0.4},
        // the shipped level songs, steady tempo
        KnownSong{"Minuet", true, 0.97, 0.95, 0.95}, KnownSong{"Spring", true, 0.95, 0.85, 0.4},
        KnownSong{"LoveStory", true, 0.9, 0.85, 0.45}, KnownSong{"City", true, 0.97, 0.9, 0.9},
        KnownSong{"DragonQuest", true, 0.9, 0.85, 0.5},
        KnownSong{"SailorAdventures", true, 0.97, 0.9, 0.9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vireon
