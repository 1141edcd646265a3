// The level generator's cost: a level from a 3-minute song's analysis at each difficulty (the
// import's share after the analysis; the issue asks for both under 2 s on one core), and a
// shipped level from its script (what the build runs six times).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/io/Files.h"
#include "game/levelgen/GenerateLevelFromAnalysis.h"
#include "game/levelgen/LevelGenerator.h"

namespace {

// Three minutes at about 124 bpm with a tempo that wanders by 3 %, an onset on every eighth
// (the beats stronger, the bar's first the strongest), six sections of rising and falling
// energy: as busy as a pop song's analysis.
vireon::SongAnalysis ThreeMinutes() {
  vireon::SongAnalysis a;
  a.title = "Bench";
  a.digest = "0123456789abcdef0123456789abcdef";
  a.duration = 180;
  a.sampleRate = 44100;
  double t = 0.4;
  for (int k = 0; t < 178; ++k) {
    a.beats.push_back(t);
    if (k % 4 == 0) a.downbeats.push_back(k);
    const double len = 60.0 / 124 * (1 + 0.03 * std::sin(k / 40.0));
    a.onsets.push_back({t, k % 4 == 0 ? 1.0f : 0.7f});
    a.onsets.push_back({t + len / 2, 0.35f + 0.1f * float(k % 3)});
    t += len;
  }
  for (int s = 0; s < 6; ++s)
    a.sections.push_back({s * 30.0, (s + 1) * 30.0, float(0.3 + 0.7 * std::fabs(std::sin(s)))});
  return a;
}

void BM_LevelFromThreeMinuteSong(benchmark::State& state) {
  const vireon::SongAnalysis song = ThreeMinutes();
  const auto difficulty = static_cast<vireon::SongDifficulty>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    vireon::GeneratedLevel level;
    std::string error;
    if (!vireon::GenerateLevelFromAnalysis(song, difficulty, "Bench", "Bench", level, error))
      state.SkipWithError(error.c_str());
    bytes = level.sceneJson.size();
    benchmark::DoNotOptimize(level);
  }
  state.counters["sceneBytes"] = double(bytes);
}
BENCHMARK(BM_LevelFromThreeMinuteSong)
    ->Arg(int(vireon::SongDifficulty::Easy))
    ->Arg(int(vireon::SongDifficulty::Normal))
    ->Arg(int(vireon::SongDifficulty::Hard))
    ->Unit(benchmark::kMillisecond);

std::string Slurp(const std::string& p) {
  return eng::Files::ReadFile(p).value_or("");
}

// Dragon Quest, the longest shipped level (165 turns), from its script and its tempo.
void BM_ShippedLevelFromScript(benchmark::State& state) {
  const std::string script =
      Slurp(std::string(VIREON_SOURCE_DIR) + "/tools/levelgen/levels/DragonQuest.json");
  const std::string meta = R"({"firstBeatSeconds": 0.5, "secondsPerBeat": 0.46875})";
  for (auto _ : state) {
    vireon::levelgen::GeneratedScene scene;
    std::string error;
    if (!vireon::levelgen::LevelGenerator::Generate(script, meta, scene, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_ShippedLevelFromScript)->Unit(benchmark::kMillisecond);

}  // namespace
