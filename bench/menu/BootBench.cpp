// Boot to the main panel, as a returning player who signed in today meets it: the game
// process started headless with the first fill set to 0 (the seven seconds are the loading
// screen's own pacing), the record read, the services, the task tables, the version check
// (a local copy of the expected version: no network), "Main" loaded and the main panel
// shown. Reports the median over runs of the time the game itself measures from its start
// to the main panel ("dump boot"), the frames that took, and the whole process's wall time.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestServers.h"

namespace fs = std::filesystem;
using nlohmann::json;

int Run(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  nettest::TempDir work;
  const fs::path data = work.path() / "data";
  fs::create_directories(data / "SaveData");
  std::ofstream(data / "SaveData/QuenlorLineVersion.json")
      << json({{"version", "1.0.3"}, {"bundleLength", json::object()}}).dump();
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::ofstream(work.path() / "seed.json")
      << json({{"Vireon2_0530", json({{"newPlayer", false}, {"SignRate", {now}}}).dump()}}).dump();
  std::ofstream(work.path() / "config.json")
      << json({{"contentServer", "http://127.0.0.1:1/"}, {"documentHost", "http://127.0.0.1:1"}})
             .dump();
  std::ofstream(work.path() / "script")
      << "boot fill 0\nawait panel MainPanel 30\ndump boot\nquit\n";

  std::vector<double> inGame, wall;
  std::vector<int64_t> frames;
  for (int i = 0; i < reps; ++i) {
    const fs::path out = work.path() / ("out" + std::to_string(i));
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = nettest::Spawn(
        {std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon", "--headless", "--data-dir",
         data.string(), "--seed-prefs", (work.path() / "seed.json").string(), "--config",
         (work.path() / "config.json").string(), "--script", (work.path() / "script").string()},
        out);
    int status = 0;
    waitpid(pid, &status, 0);
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    std::ifstream in(out);
    bool found = false;
    for (std::string line; std::getline(in, line);) {
      json j = json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("ms")) {
        inGame.push_back(j["ms"].get<double>());
        frames.push_back(j["frame"].get<int64_t>());
        found = true;
      }
    }
    if (!found || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "run %d failed:\n%s\n", i, nettest::ReadAll(out).c_str());
      return 1;
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("boot to the main panel (fill excluded), %d runs:\n", reps);
  std::printf("  in game, process start to main panel: median %.1f ms (min %.1f, max %.1f)\n",
              median(inGame), *std::min_element(inGame.begin(), inGame.end()),
              *std::max_element(inGame.begin(), inGame.end()));
  std::printf("  frames run meanwhile: %lld (the 0.25 s waits and 1 s second fill, in game time)\n",
              static_cast<long long>(frames.front()));
  std::printf("  whole process (start, boot, quit): median %.1f ms\n", median(wall));
  std::printf("  goal: under 300 ms in game\n");
  return 0;
}

int main(int argc, char** argv) {
  // A file system or server error nobody expected: one line and a failure, not a terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_boot: %s\n", e.what());
    return 1;
  }
}
