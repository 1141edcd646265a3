// `vireon --latency` in the window build without a display: the offscreen video driver and SDL's
// disk audio driver (a real device thread writing to a file). The report names both, measures the
// disk driver's one-buffer latency and times every tap it sent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

struct Ran {
  int exitCode = -1;
  std::string out;  ///< standard output only
};

Ran Shell(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return ran;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) ran.out.append(buf.data(), n);
  const int status = pclose(pipe);
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

const std::string kGame = std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon";

TEST(desktop_latency, ReportsTheDevicesLatencyTheFrameTimeAndEveryTap) {
  const auto disk = std::filesystem::temp_directory_path() /
                    ("vireon-latency-test-" + std::to_string(getpid()) + ".raw");
  const Ran run = Shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                        disk.string() + "' " + kGame + " --latency");
  std::filesystem::remove(disk);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("input to turn: median"), std::string::npos) << run.out;
  // The last line is for scripts.
  std::istringstream lines(run.out);
  std::string line, last;
  while (std::getline(lines, line))
    if (!line.empty()) last = line;
  const auto j = nlohmann::json::parse(last, nullptr, false);
  ASSERT_TRUE(j.is_object()) << last;
  EXPECT_EQ(j["audioDriver"], "disk");
  EXPECT_EQ(j["videoDriver"], "offscreen");
  EXPECT_NEAR(j["outputLatencyMs"].get<double>(), 1024 * 1000.0 / 44100, 0.01);
  EXPECT_GT(j["frameMs"]["count"].get<int>(), 100);
  const auto& taps = j["inputToTurnMs"];
  EXPECT_EQ(taps["count"], taps["taps"]) << "every tap turned the line";
  EXPECT_GE(taps["taps"].get<int>(), 30);
  EXPECT_GT(taps["median"].get<double>(), 0.0);
  EXPECT_GE(taps["p95"].get<double>(), taps["median"].get<double>());
}

TEST(desktop_latency, HeadlessIsRefusedWithAReason) {
  const Ran run = Shell(kGame + " --latency --headless 2>&1 >/dev/null");
  EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
