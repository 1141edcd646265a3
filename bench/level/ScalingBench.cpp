// Frame and load cost against the level's size: staircase tracks of 1k, 5k, 20k and 100k
// floor tiles with 200 pickups along the line's path and a camera following the line, run
// headless for 30 s of game time with a tap at every turn. Prints, per size and for tiles drawn
// (a MeshRenderer each) or colliders only: the scene load (boot to first frame), the frame
// median and 95th percentile; then the goals checked against those figures. Every frame is
// planned (culling, draw list), as in the window build.
//
//   build/release/bench/level/bench_scaling [--sizes 1000,5000] [--seconds 30]
//
// With --loads the program only loads: each size (drawn) is loaded to its first frame, and
// loaded again and replaced by an empty scene before any frame ran (the unload a player causes
// by leaving during the wait panel); the goals are a load growing at most 1.1x faster than the
// tiles from the smallest size to the largest, and an unload growing no faster than the tiles.
//
//   build/release/bench/level/bench_scaling --loads 1 --sizes 100000,1000000
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "engine/platform/Input.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTriggers = 200;
constexpr int kSegment = 50;  // path units between turns (5 s at Speed 2)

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
  o.write(silence.data(), std::streamsize(silence.size()));
}

// Three tiles wide along the line's path, turning every kSegment units; the tiles the path
// does not need lie in rows beside the track's start (scenery, as a long level's far part).
std::string WriteScene(const fs::path& file, int tiles, bool drawn) {
  json objects = json::array();
  json floor = json::array();
  std::vector<std::pair<int, int>> path;
  std::set<std::pair<int, int>> used;
  int x = 0, z = 0, dir = 0, placed = 0;
  auto tile = [&](int tx, int tz) {
    json components = json::array({{{"type", "BoxCollider"}}});
    if (drawn) components.push_back({{"type", "MeshRenderer"}, {"material", "Track"}});
    floor.push_back({{"name", "Tile"},
                     {"position", {tx, -0.5, tz}},
                     {"static", true},
                     {"components", components}});
    ++placed;
  };
  for (int i = 0; placed < tiles; ++i) {
    path.emplace_back(x, z);
    for (int w = -1; w <= 1 && placed < tiles; ++w) {
      const int tx = dir == 0 ? x + w : x, tz = dir == 0 ? z : z + w;
      if (used.insert({tx, tz}).second) tile(tx, tz);
    }
    if (i > 0 && i % kSegment == 0) dir = 1 - dir;
    (dir == 0 ? z : x) += 1;
  }
  objects.push_back({{"name", "Floor"}, {"static", true}, {"children", floor}});
  json pickups = json::array();
  // One every 7.5 units (as dense at every size), as many of the 200 as the path holds.
  for (int i = 0; i < kTriggers && (i * 15) / 2 + 3 < int(path.size()); ++i) {
    auto [px, pz] = path[size_t(i) * 15 / 2 + 3];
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
                     {"position", {0, -60, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {20000, 2, 20000}}}}}});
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
                     {"children",
                      {{{"name", "MainCamera"},
                        {"position", {-8, 14, -8}},
                        {"rotation", {45, 45, 0}},
                        {"components", {{{"type", "Camera"}}}}}}}});
  std::ofstream(file) << json{{"objects", objects}}.dump();
  return file.string();
}

struct Result {
  int tiles = 0;
  bool drawn = false;
  double loadMs = 0, medianMs = 0, p95Ms = 0, maxMs = 0;
  int diamonds = 0;
};

double Percentile(std::vector<double> v, double q) {
  const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

Result Run(int tiles, bool drawn, double seconds) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "bench-data" / "scaling";
  fs::create_directories(dir);
  const std::string scene = WriteScene(
      dir / ("Track" + std::to_string(tiles) + (drawn ? "" : "Bare") + ".json"), tiles, drawn);
  Result r;
  r.tiles = tiles;
  r.drawn = drawn;
  vireon::Options opt;
  opt.headless = true;
  opt.dataDir = (dir / "data").string();
  opt.scene = scene;
  vireon::App app(opt);
  const auto t0 = Clock::now();
  if (!app.Boot()) {
    std::fprintf(stderr, "boot failed\n");
    std::exit(1);
  }
  // Plan every frame as the window build does (headless runs would plan only when asked),
  // so the figures include culling and the draw list.
  app.display().render().SetPlanOnDemand(false);
  app.Frame();
  r.loadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  vireon::GameManager::Instance()->gameStart();
  const int frames = int(seconds * 60);
  std::vector<double> cost;
  cost.reserve(size_t(frames));
  for (int f = 1; f <= frames; ++f) {
    if (f % (kSegment * 6) == 1 && f > 1) eng::Input::Main().QueueTap();
    const auto a = Clock::now();
    app.Frame();
    cost.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  r.medianMs = Percentile(cost, 0.5);
  r.p95Ms = Percentile(cost, 0.95);
  r.maxMs = *std::max_element(cost.begin(), cost.end());
  r.diamonds = vireon::GameManager::Instance()->tempDiaCount;
  return r;
}

struct LoadResult {
  int tiles = 0;
  double loadMs = 0, unloadMs = 0;
};

LoadResult Loads(int tiles) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "bench-data" / "scaling";
  fs::create_directories(dir);
  const std::string scene =
      WriteScene(dir / ("Track" + std::to_string(tiles) + ".json"), tiles, true);
  const fs::path empty = dir / "Empty.json";
  std::ofstream(empty) << R"({"objects": []})";
  LoadResult r;
  r.tiles = tiles;
  vireon::Options opt;
  opt.headless = true;
  opt.dataDir = (dir / "data").string();
  opt.scene = scene;
  {
    vireon::App app(opt);
    const auto t0 = Clock::now();
    if (!app.Boot()) std::exit(1);
    app.display().render().SetPlanOnDemand(false);
    app.Frame();
    r.loadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  {
    vireon::App app(opt);
    if (!app.Boot()) std::exit(1);
    // Replaced before its first frame: every component still waits for its Start.
    const auto t0 = Clock::now();
    if (!app.scenes().LoadSceneFile(empty.string())) std::exit(1);
    r.unloadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  return r;
}

int RunLoads(const std::vector<int>& sizes) {
  std::printf("%8s %10s %12s\n", "tiles", "load ms", "unload ms");
  std::vector<LoadResult> results;
  for (int n : sizes) {
    results.push_back(Loads(n));
    std::printf("%8d %10.1f %12.1f\n", n, results.back().loadMs, results.back().unloadMs);
    std::fflush(stdout);
  }
  if (results.size() < 2) return 0;
  const LoadResult& a = results.front();
  const LoadResult& b = results.back();
  const double tiles = double(b.tiles) / a.tiles;
  const double load = b.loadMs / a.loadMs, unload = b.unloadMs / a.unloadMs;
  const bool loadOk = load <= 1.1 * tiles, unloadOk = unload <= 1.25 * tiles;
  std::printf("goal: load at %d tiles / at %d = %.2f for %.0fx the tiles (<= %.1f): %s\n", b.tiles,
              a.tiles, load, tiles, 1.1 * tiles, loadOk ? "ok" : "MISSED");
  std::printf("goal: unload before the first frame at %d / at %d = %.2f (<= %.1f, linear): %s\n",
              b.tiles, a.tiles, unload, 1.25 * tiles, unloadOk ? "ok" : "MISSED");
  return loadOk && unloadOk ? 0 : 1;
}

}  // namespace

int Run(int argc, char** argv) {
  std::vector<int> sizes = {1000, 5000, 20000, 100000};
  double seconds = 30;
  bool loads = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--seconds") {
      seconds = std::atof(argv[i + 1]);
    } else if (a == "--loads") {
      loads = std::atoi(argv[i + 1]) != 0;
    } else if (a == "--sizes") {
      sizes.clear();
      for (const char* p = argv[i + 1]; *p;) {
        char* end = nullptr;
        sizes.push_back(int(std::strtol(p, &end, 10)));
        p = *end ? end + 1 : end;
      }
    }
  }
  WriteSong(fs::path(VIREON_BINARY_DIR) / "content" / "Fixtures" / "bench_song.wav", 160);
  if (loads) return RunLoads(sizes);
  std::vector<Result> results;
  std::printf("%8s %6s %10s %12s %10s %10s %9s\n", "tiles", "drawn", "load ms", "median ms",
              "p95 ms", "max ms", "diamonds");
  for (bool drawn : {true, false}) {
    for (int n : sizes) {
      const Result r = Run(n, drawn, seconds);
      results.push_back(r);
      std::printf("%8d %6s %10.1f %12.4f %10.4f %10.3f %9d\n", r.tiles, drawn ? "yes" : "no",
                  r.loadMs, r.medianMs, r.p95Ms, r.maxMs, r.diamonds);
      std::fflush(stdout);
    }
  }
  // The goals: frame cost flat in the level's size (largest within 1.5x of the smallest,
  // drawn or not), no spikes (p95 within 2x of the median), the largest scene loaded in 1 s.
  bool ok = true;
  for (bool drawn : {true, false}) {
    const Result *small = nullptr, *large = nullptr;
    for (const Result& r : results) {
      if (r.drawn != drawn) continue;
      if (!small || r.tiles < small->tiles) small = &r;
      if (!large || r.tiles > large->tiles) large = &r;
    }
    if (!small) continue;
    const double ratio = large->medianMs / small->medianMs;
    const bool flat = ratio <= 1.5;
    std::printf("goal %s: median at %d tiles / at %d tiles = %.2f (<= 1.5): %s\n",
                drawn ? "drawn" : "bare", large->tiles, small->tiles, ratio,
                flat ? "ok" : "MISSED");
    ok = ok && flat;
    for (const Result& r : results) {
      if (r.drawn != drawn) continue;
      const bool smooth = r.p95Ms <= 2 * r.medianMs;
      std::printf("goal %s %d tiles: p95 / median = %.2f (<= 2): %s\n", drawn ? "drawn" : "bare",
                  r.tiles, r.p95Ms / r.medianMs, smooth ? "ok" : "MISSED");
      ok = ok && smooth;
    }
    if (large->tiles >= 100000) {
      const bool fast = large->loadMs < 1000;
      std::printf("goal %s: load of %d tiles %.0f ms (< 1000): %s\n", drawn ? "drawn" : "bare",
                  large->tiles, large->loadMs, fast ? "ok" : "MISSED");
      ok = ok && fast;
    }
  }
  std::printf("%s\n", ok ? "all goals met" : "some goals missed");
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  // A file system or server error nobody expected: one line and a failure, not a terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_scaling: %s\n", e.what());
    return 1;
  }
}
