// The level generator on what it is handed: a level script (any bytes, with the song's tempo
// fixed) through LevelGenerator::Generate, and an analysis made of the bytes (beats, onsets,
// bars, sections, in any order, with any numbers) through GenerateLevelFromAnalysis. Either
// makes a scene that parses or fails with one line.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/levelgen/GenerateLevelFromAnalysis.h"
#include "game/levelgen/LevelGenerator.h"

namespace {

void Check(bool ok, const std::string& scene, const std::string& error) {
  if (ok) {
    if (!nlohmann::json::accept(scene)) std::abort();
  } else if (error.empty() || error.find('\n') != std::string::npos) {
    std::abort();
  }
}

double Take(const std::uint8_t*& p, const std::uint8_t* end, double scale) {
  if (end - p < 2) return 0;
  const int v = p[0] | (p[1] << 8);
  p += 2;
  return v * scale;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  if (size > 0 && data[0] == '{') {
    // A level script: the six shipped ones are the seeds.
    vireon::levelgen::GeneratedScene scene;
    std::string error;
    const bool ok = vireon::levelgen::LevelGenerator::Generate(
        std::string(reinterpret_cast<const char*>(data), size),
        R"({"firstBeatSeconds": 0.4, "secondsPerBeat": 0.4})", scene, error);
    Check(ok, scene.sceneJson, error);
    return 0;
  }
  // An analysis: a beat length, then (beat gap, onset offset, strength) triples, bar starts and
  // section edges from the rest; a song of at most two minutes.
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  vireon::SongAnalysis a;
  a.digest = "fuzz";
  double t = Take(p, end, 1e-4);
  while (end - p >= 6 && a.beats.size() < 400) {
    t += Take(p, end, 1.0 / 40000) - 0.2;
    a.beats.push_back(t);
    a.onsets.push_back({t + Take(p, end, 1.0 / 200000) - 0.1, float(Take(p, end, 1.0 / 50000))});
    if (a.beats.size() % 4 == 1) a.downbeats.push_back(int(a.beats.size()) - 1);
  }
  a.duration = t + 2;
  for (int s = 0; s < 4; ++s) a.sections.push_back({s * t / 4, (s + 1) * t / 4, float(s) / 3});
  vireon::GeneratedLevel level;
  std::string error;
  const auto difficulty = static_cast<vireon::SongDifficulty>(size % 3);
  const bool ok = vireon::GenerateLevelFromAnalysis(a, difficulty, "Fuzz", "Fuzz", level, error);
  Check(ok, level.sceneJson, error);
  return 0;
}
