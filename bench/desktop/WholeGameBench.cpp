// The whole game in a real window, every frame timed: the boot (its loading screen included),
// the menu left alone, level 0 started from the menu and played by the auto mode to its win
// (a new player who accepts the terms, so the success panel's house ad shows), and back to the
// menu. The content
// server runs on loopback, as for a player. Prints each stretch's median and worst frame
// (work: the frame's start until its picture was handed over, the frame cap's wait excluded)
// and checks the goal: the worst frame of the whole run within 2x its median. Needs a display:
//
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1280x1400x24" bench_whole_game
//
// (bench_whole_game is build/release/bench/desktop/bench_whole_game.)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestServers.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int Run() {
  nettest::TempDir work;
  auto server = nettest::StartContentServer(VIREON_SERVER_DIR);
  const fs::path data = work.path() / "data";
  fs::create_directories(data);
  std::ofstream(work.path() / "seed.json") << json::object().dump();
  const std::string base = server->base();
  std::ofstream(work.path() / "config.json")
      << json({{"contentServer", base + "/"},
               {"promotionServer", base + "/"},
               {"documentHost", base},
               {"probeSites", {base + "/", base + "/", base + "/", base + "/"}}})
             .dump();
  // Each "dump cpu" ends a stretch: its frame number is the stretch's last.
  const char* stretches[] = {"boot", "terms accepted, menu left alone", "level 0 to its win",
                             "success panel", "back in the menu"};
  // A new player's first game, as the game's own menu flow tests play it.
  std::ofstream(work.path() / "script")
      << "await panel NoticePanel 60\ndump cpu\n"
         "frames 10\nclick UIManager/NoticePanel/root/AcceptBtn\nawait panel MainPanel 10\n"
         "wait 3\ndump cpu\n"
         "auto on\nclick UIManager/MainPanel/HandNode\nawait panel SuccedPanel 120\ndump cpu\n"
         // The result's rewards and buttons wait for its interstitial to leave the screen.
         "auto off\nwait 1\nad close\nwait 4\nclick UIManager/SuccedPanel/root/HomeBtn\n"
         "dump cpu\n"
         "wait 3.5\nclick UIManager/RatePanel/root/CloseBtn\nwait 3\ndump cpu\n"
         "dump frametimes all\nquit\n";
  const fs::path out = work.path() / "out";
  const pid_t pid = nettest::Spawn(
      {std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon", "--data-dir", data.string(),
       "--seed-prefs", (work.path() / "seed.json").string(), "--config",
       (work.path() / "config.json").string(), "--script", (work.path() / "script").string()},
      out);
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<int64_t> ends;
  json times;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    if (j.contains("cpuMs")) ends.push_back(j["frame"].get<int64_t>());
    if (j.contains("all")) times = j;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || ends.size() != 5 || times.is_null()) {
    const std::string text = nettest::ReadAll(out);
    std::fprintf(stderr, "the run failed (a display is needed); its output ends:\n%s\n",
                 text.substr(text.size() > 3000 ? text.size() - 3000 : 0).c_str());
    return 1;
  }
  std::vector<double> all;
  std::vector<std::vector<double>> part(5);
  std::vector<std::pair<double, int64_t>> worst(5, {0.0, 0});
  std::pair<double, int64_t> worstAll{0.0, 0};
  for (const json& f : times["all"]) {
    const int64_t frame = f[0].get<int64_t>();
    const double ms = f[1].get<double>();
    size_t k = 0;
    while (k + 1 < ends.size() && frame > ends[k]) ++k;
    all.push_back(ms);
    part[k].push_back(ms);
    worst[k] = std::max(worst[k], {ms, frame});
    worstAll = std::max(worstAll, {ms, frame});
  }
  std::printf("%-36s %7s %11s %10s %7s %7s\n", "stretch", "frames", "median ms", "worst ms",
              "frame", "ratio");
  for (size_t k = 0; k < 5; ++k) {
    const double m = Median(part[k]);
    std::printf("%-36s %7zu %11.2f %10.2f %7lld %7.1f\n", stretches[k], part[k].size(), m,
                worst[k].first, static_cast<long long>(worst[k].second),
                m > 0 ? worst[k].first / m : 0.0);
  }
  const double m = Median(all);
  const double ratio = worstAll.first / m;
  std::printf("%-36s %7zu %11.2f %10.2f %7lld %7.1f\n", "whole run", all.size(), m, worstAll.first,
              static_cast<long long>(worstAll.second), ratio);
  // The slowest frames and where they fell.
  std::vector<std::pair<double, int64_t>> slow;
  for (const json& f : times["all"]) slow.push_back({f[1].get<double>(), f[0].get<int64_t>()});
  const size_t show = std::min<size_t>(10, slow.size());
  std::partial_sort(slow.begin(), slow.begin() + std::ptrdiff_t(show), slow.end(),
                    std::greater<>());
  std::printf("slowest frames:");
  for (size_t i = 0; i < show; ++i) {
    size_t k = 0;
    while (k + 1 < ends.size() && slow[i].second > ends[k]) ++k;
    std::printf(" %lld (%.0f ms, %s)%s", static_cast<long long>(slow[i].second), slow[i].first,
                stretches[k], i + 1 < show ? "," : "\n");
  }
  std::printf("goal: worst frame / median = %.1f (<= 2): %s\n", ratio,
              ratio <= 2 ? "ok" : "MISSED");
  return ratio <= 2 ? 0 : 1;
}

int main() {
  // A file system or server error nobody expected: one line and a failure, not a terminate.
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_whole_game: %s\n", e.what());
    return 1;
  }
}
