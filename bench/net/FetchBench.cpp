// Loopback download: the game's DownloadSync (via vireon-fetch-tool) against `curl -o` from the
// same content server, on 16 MiB and 64 MiB files. Reports the median wall time of each, the
// throughput ratio (ours / curl) and each process's peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestServers.h"

namespace fs = std::filesystem;

namespace {

// One child process's result. The status stays -1 unless the child exits by itself, so a child
// killed by a signal counts as failed.
struct Run {
  double seconds = 0;
  long maxRssKiB = 0;
  int status = -1;
};

// Runs one command to its end, with process start and exit inside the time. wait4 returns the
// usage of this child alone, so one program's peak memory cannot leak into the other's figure.
Run Measure(const std::vector<std::string>& args, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = nettest::Spawn(args, out);
  Run r;
  rusage ru{};
  int status = 0;
  wait4(pid, &status, 0, &ru);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.maxRssKiB = ru.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; an even count gives
// the upper middle, index 4 of 8.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 and is raised to 1, so the medians always have a value.
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  char tmpl[] = "/tmp/vireon-bench-net-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  const fs::path root = dir / "root";
  fs::create_directories(root);
  // A fixed seed gives the same file contents on every run.
  std::mt19937_64 rng(1);
  for (int mib : {16, 64}) {
    std::ofstream f(root / ("f" + std::to_string(mib) + ".bin"), std::ios::binary);
    // 16,384 words of 8 bytes make 128 KiB, so eight blocks fill one MiB and the 16 MiB file takes
    // 128.
    std::vector<uint64_t> block(1 << 14);
    for (int i = 0; i < mib * 8; ++i) {
      for (auto& w : block) w = rng();
      f.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
    }
  }

  const std::string bin = VIREON_BINARY_DIR;
  const auto server = nettest::StartContentServer(root);
  const std::string base = server->base();
  const std::string sink = (dir / "child.out").string();

  std::printf("%-6s %12s %12s %10s %10s %12s %12s\n", "file", "ours_s", "curl_s", "ours_MB/s",
              "curl_MB/s", "ours_rss_KiB", "curl_rss_KiB");
  int failures = 0;
  for (int mib : {16, 64}) {
    const std::string name = "f" + std::to_string(mib) + ".bin";
    std::string url = base;
    url.append("/").append(name);
    const std::string size = std::to_string(static_cast<long long>(mib) << 20);
    std::vector<double> ours, curl;
    long oursRss = 0, curlRss = 0;
    for (int i = 0; i < reps; ++i) {
      const fs::path out = dir / ("out-" + name);
      // Both programs start with no output file, so neither finds the other's result.
      fs::remove(out);
      Run a = Measure(
          {bin + "/bench/net/vireon-fetch-tool", url, "--out", out.string(), "--size", size}, sink);
      // The size is looked up only after a zero exit, and a bad transfer adds one at most.
      failures += a.status != 0 || fs::file_size(out) != (static_cast<uintmax_t>(mib) << 20);
      fs::remove(out);
      Run b = Measure({"/usr/bin/curl", "-s", "-o", out.string(), url}, sink);
      failures += b.status != 0;
      fs::remove(out);
      ours.push_back(a.seconds);
      curl.push_back(b.seconds);
      // Memory keeps the highest peak over the runs, while time takes the median.
      oursRss = std::max(oursRss, a.maxRssKiB);
      curlRss = std::max(curlRss, b.maxRssKiB);
    }
    const double o = Median(ours), c = Median(curl);
    const double oMin = *std::min_element(ours.begin(), ours.end());
    const double cMin = *std::min_element(curl.begin(), curl.end());
    // The factor turns MiB into millions of bytes: 16 MiB is 16.78 MB, so 0.05 s gives 335.5 MB/s.
    std::printf("%-6s %12.4f %12.4f %10.1f %10.1f %12ld %12ld\n",
                (std::to_string(mib) + "MiB").c_str(), o, c, mib * 1.048576 / o, mib * 1.048576 / c,
                oursRss, curlRss);
    // Both move the same bytes, so the throughput ratio is curl's time over ours: 0.04 s against
    // 0.05 s gives 0.8, and above 1 ours is faster. The best ratio compares the fastest runs.
    std::printf(
        "json {\"file_mib\":%d,\"reps\":%d,\"ours_median_s\":%.4f,\"curl_median_s\":%.4f,"
        "\"throughput_ratio_median\":%.3f,\"throughput_ratio_best\":%.3f,"
        "\"ours_peak_rss_kib\":%ld,\"curl_peak_rss_kib\":%ld}\n",
        mib, reps, o, c, c / o, cMin / oMin, oursRss, curlRss);
  }
  fs::remove_all(dir);
  if (failures) std::fprintf(stderr, "%d transfers failed\n", failures);
  return failures ? 1 : 0;
}
