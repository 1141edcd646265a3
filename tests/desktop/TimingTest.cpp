// Taps timed by their moment within a frame, through the real executable: the turn corner
// lands where the line was at the tap, short taps between frames turn, and the frame rate does
// not move the corners.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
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

namespace {

// A returning player who signed in today: the boot ends on the main panel. Nothing listens on
// port 1, so the boot's version check fails at once.
std::string ReturningPlayer(const std::string& dataDir) {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::string seed = dataDir + ".seed.json", config = dataDir + ".config.json";
  std::ofstream(seed)
      << json({{"Vireon2_0530", json({{"newPlayer", false}, {"SignRate", {now}}}).dump()}}).dump();
  std::ofstream(config)
      << R"({"contentServer": "http://127.0.0.1:1/", "documentHost": "http://127.0.0.1:1"})";
  return "--seed-prefs '" + seed + "' --config '" + config + "'";
}

const char* kToTheMenu = "boot fill 0\nawait panel MainPanel 20\nframes 2\n";

// The calibration screen opened from the settings panel, taps generated 40 ms after each
// click is heard: the offset comes out at 40 ms and is saved in the settings.
TEST(desktop_timing, CalibrationRecoversAFortyMillisecondOffset) {
  const double dt = 1.0 / 60;
  std::ostringstream script;
  script << kToTheMenu
         << "panel show SETPANEL\nframes 2\nclick UIManager/SetPanel/root/CalibrateBtn\nframes 2\n"
            "calibrate start\n";
  // Clicks fall on the frames 60 + 30 i after the start; a tap 40 ms later arrives in the
  // frame three on, 40 ms - 2 dt into it.
  int frame = 0;
  for (int i = 0; i < 16; ++i) {
    const int k = 60 + 30 * i + 3;
    script << "frames " << (k - 1 - frame) << "\ntapat " << (0.040 - 2 * dt) << "\nframes 1\n";
    frame = k;
  }
  script << "frames 40\ndump calibration\ndump prefs TimingAudioOffsetMs\n";
  const std::string dir = FreshDataDir("timing-calibration");
  const DriverRun run = RunDriver(script.str(), dir, ReturningPlayer(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_GE(run.lines.size(), 2u);
  const json cal = json::parse(run.lines[run.lines.size() - 2]);
  EXPECT_TRUE(cal["finished"].get<bool>());
  EXPECT_NEAR(cal["medianMs"].get<double>(), 40, 3);
  EXPECT_EQ(cal["audioOffsetMs"], 40);
  EXPECT_EQ(json::parse(run.lines.back())["value"], 40);
}

// The loading screen draws over every panel: the screen does not open under it. Once the menu is
// up it opens above every panel, the user bar included, and stays there.
TEST(desktop_timing, CalibrationOpensAboveThePanelsAndNotDuringTheBoot) {
  const std::string dir = FreshDataDir("timing-calibration-boot");
  const DriverRun refused = RunDriver("calibrate open\nquit\n", dir, ReturningPlayer(dir));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.errors.find("not while the game is starting"), std::string::npos)
      << refused.errors;

  const DriverRun run = RunDriver(std::string(kToTheMenu) +
                                      "calibrate open\nframes 2\npanel show DIAMONDPANEL\n"
                                      "frames 30\ndump object UIManager\n",
                                  FreshDataDir("timing-calibration-top"), ReturningPlayer(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const json ui = json::parse(run.lines.back());
  ASSERT_FALSE(ui["children"].empty());
  EXPECT_EQ(ui["children"].back(), "CalibrationPanel");
}

// Losing the focus during a run holds the song and the line and mutes; the focus coming back
// shows the pause panel and waits; a tap beside its card counts the player in, and the run
// goes on without a turn.
TEST(desktop_timing, FocusLossPausesTheRunUntilATap) {
  const DriverRun run = RunDriver(
      "start\nwait 1\nfocus lost\nframes 2\ndump session\ndump song\ndump window\nframes 60\n"
      "dump session\ndump song\nfocus gained\nframes 30\ndump session\ndump window\ntap\nframes 2\n"
      "dump window\nwait 4.5\ndump window\nwait 0.5\ndump session\n",
      FreshDataDir("timing-focus"), "--level Minuet");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<json> dumps;
  for (const auto& l : run.lines) dumps.push_back(json::parse(l));
  ASSERT_EQ(dumps.size(), 10u);
  const json &held = dumps[0], &song1 = dumps[1], &win1 = dumps[2], &held2 = dumps[3],
             &song2 = dumps[4], &back = dumps[5], &win2 = dumps[6], &counting = dumps[7],
             &win3 = dumps[8], &resumed = dumps[9];
  EXPECT_TRUE(counting["paused"].get<bool>()) << "the tap starts the count-in";
  EXPECT_EQ(counting["countIn"], 3);
  EXPECT_TRUE(win1["paused"].get<bool>());
  EXPECT_TRUE(win1["muted"].get<bool>());
  EXPECT_EQ(held["line"]["position"], held2["line"]["position"]) << "the line held";
  EXPECT_EQ(song1["time"], song2["time"]) << "the song held";
  EXPECT_FALSE(song2["playing"].get<bool>());
  EXPECT_EQ(back["line"]["position"], held["line"]["position"]) << "focus back: still waiting";
  EXPECT_TRUE(win2["waitingForTap"].get<bool>());
  EXPECT_FALSE(win3["paused"].get<bool>());
  EXPECT_FALSE(win3["muted"].get<bool>());
  EXPECT_EQ(resumed["line"]["mainObjects"]["Forward"], held["line"]["mainObjects"]["Forward"])
      << "the resuming tap turns nothing";
  EXPECT_GT(resumed["line"]["position"][2].get<double>(),
            held["line"]["position"][2].get<double>());
}

}  // namespace

namespace {

// A game controller's A button turns the line like a tap; in the window build the button
// event goes through SDL's own event queue.
TEST(desktop_timing, AControllerButtonTurnsTheLine) {
  const std::string script = "start\nframes 30\npad a\nframes 1\ndump session\n";
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "headless");
    DriverRun run;
    if (!window) {
      run = RunDriver(script, FreshDataDir("timing-pad"), "--level Minuet");
    } else {
      const std::string dir = FreshDataDir("timing-pad-window");
      std::ofstream(dir + ".script") << script;
      const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                              std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon' --data-dir '" +
                              dir + "' --level Minuet --script '" + dir + ".script' 2>/dev/null";
      FILE* p = popen(cmd.c_str(), "r");
      ASSERT_NE(p, nullptr);
      char buf[65536];
      std::string out;
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      run.exitCode = pclose(p) == 0 ? 0 : 1;
      std::istringstream lines(out);
      for (std::string l; std::getline(lines, l);) run.lines.push_back(l);
    }
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto poses = Poses(run);
    ASSERT_EQ(poses.size(), 1u);
    EXPECT_NEAR(poses[0].heading, 90, 1e-3);
  }
}

}  // namespace

namespace {

// The song clock is the heard position: with a 150 ms audio offset the song plays 150 ms ahead
// of the line's clock, so what the player hears matches the line; saved in the settings.
TEST(desktop_timing, TheAudioOffsetMovesTheHeardSongOntoTheLine) {
  // Below the resync's 0.1 s too: the offset is taken up when the run starts.
  for (const int offsetMs : {40, 150}) {
    SCOPED_TRACE(offsetMs);
    const DriverRun run = RunDriver("offset audio " + std::to_string(offsetMs) +
                                        "\nstart\nwait 2\ndump session\ndump song\ndump window\n"
                                        "dump prefs\n",
                                    FreshDataDir("timing-heard"), "--level Minuet");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 4u);
    const double offset = offsetMs / 1000.0;
    const double clock = json::parse(run.lines[0])["line"]["timeCount"];
    const double played = json::parse(run.lines[1])["time"];
    const json window = json::parse(run.lines[2]);
    EXPECT_NEAR(played - clock, offset, 0.002);
    EXPECT_NEAR(window["heard"].get<double>(), clock, 0.002);
    EXPECT_EQ(window["heardDelayMs"], double(offsetMs));
    EXPECT_EQ(json::parse(run.lines[3])["TimingAudioOffsetMs"], offsetMs);
    // The song's own dump carries the figures: the simulated backend hears what it plays.
    const json song = json::parse(run.lines[1]);
    EXPECT_NEAR(song["heard"].get<double>(), clock, 0.002);
    EXPECT_NEAR(song["heardEstimate"].get<double>(), played, 1e-6);
    EXPECT_EQ(song["outputLatencyMs"], 0.0);
    EXPECT_EQ(song["audioOffsetMs"], offsetMs);
    EXPECT_NEAR(song["smoothingErrorMs"].get<double>(), 0.0, 1e-3);
    EXPECT_EQ(song["audioBackend"], "simulated");
  }
}

}  // namespace
