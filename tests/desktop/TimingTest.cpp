// Taps timed by their moment within a frame, through the real executable: the turn corner
// lands where the line was at the tap, short taps between frames turn, and the frame rate does
// not move the corners.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DriverRun.h"

using nlohmann::json;

namespace {

constexpr double kSpeed = 10.0;  // Speed 2 × 5 world units a second on level 0

struct Pose {
  double x = 0, z = 0, time = 0, heading = 0;  ///< heading: yaw in degrees
};

std::vector<Pose> Poses(const DriverRun& run) {
  std::vector<Pose> poses;
  for (const std::string& line : run.lines) {
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("line")) continue;
    const json& l = j["line"];
    poses.push_back(
        {l["position"][0], l["position"][2], l["timeCount"], l["mainObjects"]["Forward"][1]});
  }
  return poses;
}

// Where the head turned, from its pose after the tap's frame: back along the new heading for
// the part of the frame after the tap.
std::pair<double, double> Corner(const Pose& after, double dt, double offset) {
  const double back = kSpeed * (dt - offset);
  const bool alongX = std::abs(after.heading - 90) < 1e-3;
  return alongX ? std::pair{after.x - back, after.z} : std::pair{after.x, after.z - back};
}

// Runs level 0 with taps at the given run times (seconds after the start) at step `dt`;
// returns the turn corners.
std::vector<std::pair<double, double>> CornersAt(const std::vector<double>& times, double dt,
                                                 const std::string& tag) {
  std::ostringstream script;
  script << "start\n";
  int frame = 0;
  std::vector<double> offsets;
  for (double t : times) {
    const int n = static_cast<int>(std::floor(t / dt + 1e-9));
    const double offset = t - n * dt;
    script << "frames " << (n - frame) << "\ntapat " << offset << "\nframes 1\ndump session\n";
    frame = n + 1;
    offsets.push_back(offset);
  }
  const DriverRun run = RunDriver(script.str(), FreshDataDir("timing-" + tag),
                                  "--level Minuet --dt " + std::to_string(dt));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const auto poses = Poses(run);
  std::vector<std::pair<double, double>> corners;
  for (size_t i = 0; i < poses.size() && i < offsets.size(); ++i)
    corners.push_back(Corner(poses[i], dt, offsets[i]));
  EXPECT_EQ(corners.size(), times.size());
  return corners;
}

TEST(desktop_timing, ATapTurnsTheLineWhereItStoodAtTheTap) {
  // 8 ms into a frame, at 60 frames a second; the line runs along +Z from the origin.
  const double dt = 1.0 / 60;
  const DriverRun run = RunDriver(
      "start\nframes 30\ndump session\ntapat 0.008\nframes 1\n"
      "dump session\n",
      FreshDataDir("timing-8ms"), "--level Minuet");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto poses = Poses(run);
  ASSERT_EQ(poses.size(), 2u);
  const Pose& before = poses[0];
  const Pose& after = poses[1];
  EXPECT_NEAR(after.heading, 90, 1e-3) << "the tap turned the line";
  const auto [cx, cz] = Corner(after, dt, 0.008);
  EXPECT_NEAR(cx, before.x, 0.001);
  EXPECT_NEAR(cz, before.z + kSpeed * 0.008, 0.001);  // under a millimetre
}

TEST(desktop_timing, AShortTapBetweenTwoFramesStillTurns) {
  const DriverRun run = RunDriver(
      "start\nframes 30\ntapat 0.004 0.009\nframes 1\ndump session\nframes 2\n"
      "dump session\ntapat 0.002 0.003\nframes 1\ndump session\n",
      FreshDataDir("timing-short"), "--level Minuet");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto poses = Poses(run);
  ASSERT_EQ(poses.size(), 3u);
  EXPECT_NEAR(poses[0].heading, 90, 1e-3);
  EXPECT_NEAR(poses[1].heading, 90, 1e-3) << "released: no further turn";
  EXPECT_NEAR(poses[2].heading, 0, 1e-3) << "a second short tap turns back";
}

TEST(desktop_timing, TheFrameRateDoesNotMoveTheCorners) {
  const std::vector<double> taps = {0.5123, 0.7377, 1.0491};
  const auto at60 = CornersAt(taps, 1.0 / 60, "60");
  const auto at20 = CornersAt(taps, 1.0 / 20, "20");
  ASSERT_EQ(at60.size(), at20.size());
  for (size_t i = 0; i < at60.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(at60[i].first, at20[i].first, 0.001);
    EXPECT_NEAR(at60[i].second, at20[i].second, 0.001);
  }
}

}  // namespace
