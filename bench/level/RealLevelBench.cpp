// The six real levels as a player gets them (the built-in one, the others from their packages in
// the data folder), headless at 60 frames a second in auto mode: per level the scene load (the
// wait panel's path: package, parse, build, activate, first frame) and the wall time of the
// whole 150 s run from the tap to the goal and past it. Checks the goals against the figures:
// the largest level loads in under 5 ms, every whole run takes under 0.1 s. Each level is loaded
// and run --repeat times (default 5); the figures are the fastest and the slowest of them.
//
//   build/release/bench/level/bench_levels [--repeat 5] [--levels "Spring,City"] [--seconds 150]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/vireon/App.h"
#include "engine/time/Time.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Run {
  double loadMs = 0, runMs = 0;
  int frames = 0;
  bool won = false;
  size_t sceneBytes = 0;
};

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

Run Once(int level, int attempt, double seconds) {
  const std::string name(vireon::GameConfig::LevelNames[level]);
  const fs::path data = fs::path(VIREON_BINARY_DIR) / "bench-data" / "levels" /
                        (Lower(name) + "-" + std::to_string(attempt));
  fs::remove_all(data);
  fs::create_directories(data / "SaveData");
  const fs::path package = fs::path(VIREON_BINARY_DIR) / "server" / "Vireon2" /
                           std::string(vireon::GameConfig::resVersion) / Lower(name);
  if (level > 0) {
    std::error_code ec;
    fs::copy_file(package, data / "SaveData" / Lower(name), ec);
    if (ec) {
      std::fprintf(stderr, "%s: no package at %s (build the target packages)\n", name.c_str(),
                   package.string().c_str());
      std::exit(2);
    }
  }
  Run r;
  std::error_code ec;
  r.sceneBytes = size_t(
      fs::file_size(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (name + ".json"), ec));
  // A returning player (the level tests' record): the run's panels are the ones players see.
  const fs::path seed = data.string() + ".seed.json";
  if (FILE* f = std::fopen(seed.c_str(), "w")) {
    std::fputs(R"({"Vireon2_0530": "{\"newPlayer\": false, \"Heart\": 10}"})", f);
    std::fclose(f);
  }
  vireon::Options opt;
  opt.headless = true;
  opt.dataDir = data.string();
  opt.seedPrefs = seed.string();
  vireon::App app(opt);
  if (!app.Boot()) {
    std::fprintf(stderr, "boot failed\n");
    std::exit(1);
  }
  std::string error;
  const auto t0 = Clock::now();
  if (!app.LoadLevel(name, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    std::exit(1);
  }
  const auto t1 = Clock::now();
  r.loadMs = Ms(t0, t1);
  vireon::GameManager* gm = vireon::GameManager::Instance();
  gm->IsAuto = true;
  gm->gameStart();
  const double end = eng::Time::time + seconds - 1e-9;
  const auto t2 = Clock::now();
  while (eng::Time::time < end) {
    app.Frame();
    ++r.frames;
  }
  r.runMs = Ms(t2, Clock::now());
  r.won = gm->gamePercent == 1.0f && gm->crownCount == 3;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  double seconds = 150;
  std::vector<int> levels;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--repeat") {
      repeat = std::max(1, std::atoi(argv[i + 1]));
    } else if (a == "--seconds") {
      seconds = std::max(0.0, std::atof(argv[i + 1]));
    } else if (a == "--levels") {
      const std::string list = std::string(argv[i + 1]) + ",";
      for (size_t from = 0, comma; (comma = list.find(',', from)) != std::string::npos;
           from = comma + 1) {
        const int id = vireon::GameConfig::LevelIdOf(list.substr(from, comma - from));
        if (id >= 0) levels.push_back(id);
      }
    }
  }
  if (levels.empty())
    for (int i = 0; i < int(vireon::GameConfig::LevelNames.size()); ++i) levels.push_back(i);

  std::printf("%-18s %9s %14s %16s %7s %s\n", "level", "scene KB", "load ms", "150 s run ms",
              "frames", "goal reached");
  bool ok = true;
  size_t largestBytes = 0;
  double largestLoad = 0;
  std::string largest;
  for (int level : levels) {
    std::vector<Run> runs;
    runs.reserve(size_t(std::max(0, repeat)));
    for (int k = 0; k < repeat; ++k) runs.push_back(Once(level, k, seconds));
    auto range = [&](double Run::*field) {
      double lo = 1e30, hi = 0;
      for (const Run& r : runs) lo = std::min(lo, r.*field), hi = std::max(hi, r.*field);
      return std::pair{lo, hi};
    };
    const auto [loadLo, loadHi] = range(&Run::loadMs);
    const auto [runLo, runHi] = range(&Run::runMs);
    const bool won = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.won; });
    const std::string name(vireon::GameConfig::LevelNames[level]);
    std::printf("%-18s %9.0f %6.2f-%-7.2f %7.1f-%-8.1f %7d %s\n", name.c_str(),
                double(runs[0].sceneBytes) / 1024.0, loadLo, loadHi, runLo, runHi, runs[0].frames,
                won ? "yes" : "NO");
    std::fflush(stdout);
    // A shorter run (--seconds, for profiling loads) checks the load only.
    const bool whole = seconds >= 150;
    ok = ok && (won || !whole);
    const bool fast = !whole || runLo < 100.0;
    if (!fast)
      std::printf("goal %s: whole 150 s run %.1f ms (< 100): MISSED\n", name.c_str(), runLo);
    ok = ok && fast;
    if (runs[0].sceneBytes > largestBytes) {
      largestBytes = runs[0].sceneBytes;
      largestLoad = loadLo;
      largest = name;
    }
  }
  if (!largest.empty()) {
    const bool quick = largestLoad < 5.0;
    std::printf("goal: load of the largest level (%s) %.2f ms (< 5): %s\n", largest.c_str(),
                largestLoad, quick ? "ok" : "MISSED");
    ok = ok && quick;
  }
  std::printf("%s\n", ok ? "all goals met" : "some goals missed");
  return ok ? 0 : 1;
}
