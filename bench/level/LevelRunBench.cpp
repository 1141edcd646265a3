// A whole level run, headless: the line over a floor of 5,000 tiles with 200 trigger volumes,
// 150 s at 60 frames a second, with a tap at every turn. Reports the median frame cost and
// the wall time of the run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "engine/platform/Input.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kTiles = 5000;
constexpr int kTriggers = 200;
constexpr int kSegment = 50;  // path units between turns (5 s at Speed 2)
constexpr double kRunSeconds = 150.0;

void WriteSong(const fs::path& file, int seconds) {
  const uint32_t rate = 8000, frames = rate * seconds;
  if (fs::exists(file) && fs::file_size(file) == 44 + frames) return;
  fs::create_directories(file.parent_path());
  std::ofstream o(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  o.write("RIFF", 4);
  u32(36 + frames);
  o.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  o.write("data", 4);
  u32(frames);
  std::vector<char> silence(frames, char(128));
  o.write(silence.data(), silence.size());
}

// A staircase track three tiles wide: segments of kSegment units alternately along +Z and +X,
// as long as kTiles tiles allow; diamonds spread evenly along the first 1,500 units.
std::string WriteScene(const fs::path& file, bool drawnTiles) {
  json objects = json::array();
  json tiles = json::array();
  int x = 0, z = 0, dir = 0, placed = 0;
  std::vector<std::pair<int, int>> path;
  std::set<std::pair<int, int>> used;
  for (int i = 0; placed < kTiles; ++i) {
    path.emplace_back(x, z);
    for (int w = -1; w <= 1 && placed < kTiles; ++w) {
      const int tx = dir == 0 ? x + w : x, tz = dir == 0 ? z : z + w;
      if (!used.insert({tx, tz}).second) continue;
      json components = json::array({{{"type", "BoxCollider"}}});
      if (drawnTiles) components.push_back({{"type", "MeshRenderer"}, {"material", "Track"}});
      tiles.push_back({{"name", "Tile"},
                       {"position", {tx, -0.5, tz}},
                       {"static", true},
                       {"components", components}});
      ++placed;
    }
    if (i > 0 && i % kSegment == 0) dir = 1 - dir;  // the line is here at i / 10 seconds
    (dir == 0 ? z : x) += 1;
  }
  objects.push_back({{"name", "Floor"}, {"static", true}, {"children", tiles}});
  json pickups = json::array();
  for (int i = 0; i < kTriggers; ++i) {
    auto [px, pz] = path[(i * 1500) / kTriggers + 3];
    pickups.push_back(
        {{"name", "Diamond" + std::to_string(i)},
         {"position", {px, 0.5, pz}},
         {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}}}},
         {"children",
          {{{"name", "Model"},
            {"scale", {0.4, 0.4, 0.4}},
            {"components", {{{"type", "MeshRenderer"}}}}},
           {{"name", "Effect"}, {"active", false}, {"components", {{{"type", "BurstEffect"}}}}}}}});
  }
  objects.push_back({{"name", "Pickups"}, {"children", pickups}});
  objects.push_back({{"name", "KillVolume"},
                     {"tag", "Wall"},
                     {"static", true},
                     {"position", {800, -6, 800}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {2000, 2, 2000}}}}}});
  objects.push_back({{"name", "rootTail"}});
  objects.push_back({{"id", 1},
                     {"name", "Tail2"},
                     {"active", false},
                     {"scale", {0.9, 0.9, 0}},
                     {"components", {{{"type", "MeshRenderer"}, {"material", "BenchTail"}}}}});
  objects.push_back({{"name", "Line"},
                     {"position", {0, 0.5, 0}},
                     {"components",
                      {{{"type", "BoxCollider"}},
                       {{"type", "Rigidbody"}, {"isKinematic", true}},
                       {{"type", "MeshRenderer"}, {"material", "BenchHead"}},
                       {{"type", "LineController"},
                        {"mainObjects.Tail2", 1},
                        {"mainObjects.audioClip", "Fixtures/bench_song"}}}},
                     // A camera riding behind the line, so frames are planned as in a level.
                     {"children",
                      {{{"name", "MainCamera"},
                        {"position", {-8, 14, -8}},
                        {"rotation", {45, 45, 0}},
                        {"components", {{{"type", "Camera"}}}}}}}});
  std::ofstream(file) << json{{"objects", objects}}.dump();
  return file.string();
}

void BM_LevelRun150s(benchmark::State& state) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "bench-data" / "level";
  fs::create_directories(dir);
  WriteSong(fs::path(VIREON_BINARY_DIR) / "content" / "Fixtures" / "bench_song.wav", 160);
  const bool drawn = state.range(0) != 0;
  const std::string scene =
      WriteScene(dir / (drawn ? "BenchTrack.json" : "BenchTrackBare.json"), drawn);
  for (auto _ : state) {
    vireon::Options opt;
    opt.headless = true;
    opt.dataDir = (dir / "data").string();
    opt.scene = scene;
    vireon::App app(opt);
    if (!app.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    app.Frame();
    vireon::GameManager::Instance()->gameStart();
    const int frames = int(kRunSeconds * 60);
    std::vector<double> cost;
    cost.reserve(frames);
    const auto start = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) {
      // A tap on each turn: every kSegment units is kSegment / 10 seconds.
      if (f % (kSegment * 6) == 1 && f > 1) {
        eng::Input::Main().QueueTap();
      }
      const auto t0 = std::chrono::steady_clock::now();
      app.Frame();
      cost.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::nth_element(cost.begin(), cost.begin() + cost.size() / 2, cost.end());
    const auto& line = *vireon::GameManager::Instance()->lineController.get();
    state.counters["median_frame_ms"] = cost[cost.size() / 2];
    state.counters["run_wall_s"] = wall;
    state.counters["line_clock_s"] = line.timeCount;
    state.counters["diamonds"] = vireon::GameManager::Instance()->tempDiaCount;
    state.counters["status"] = int(line.lineStatus);
  }
}
// Arg 1: every tile also has a MeshRenderer (as in a real level); 0: colliders only. Both have
// a camera following the line, so the frame plans what it sees.
BENCHMARK(BM_LevelRun150s)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
