// The calibration recovers a known offset from taps, through a frame loop like the game's:
// clicks start on frame boundaries, taps carry their moment within a frame.
#include "game/audio/OffsetCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vireon {
namespace {

struct Case {
  double lateMs;    ///< how late the player's taps come after the heard click
  double jitterMs;  ///< spread of the taps (uniform, ±)
  double dt;        ///< frame step
  double delay;     ///< output latency + current offset, seconds
};

TEST(OffsetCalibration, RecoversAKnownOffset) {
  const Case cases[] = {{40, 0, 1.0 / 60, 0},
                        {40, 6, 1.0 / 60, 0.03},
                        {40, 6, 1.0 / 20, 0.05},
                        {-25, 4, 1.0 / 144, 0.04},
                        {0, 2, 1.0 / 60, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lateMs << " ms late, dt " << c.dt);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-c.jitterMs, c.jitterMs);
    OffsetCalibration cal;
    cal.Start(0, c.delay);
    std::vector<double> taps;
    for (double now = 0; !cal.finished() && now < 30; now += c.dt) {
      if (cal.Update(now)) taps.push_back(now + c.delay + (c.lateMs + jitter(rng)) / 1000.0);
      // Taps reach the game in the frame whose interval holds them.
      for (double t : taps)
        if (t > now - c.dt && t <= now) cal.Tap(t);
    }
    ASSERT_TRUE(cal.finished());
    ASSERT_TRUE(cal.medianMs().has_value());
    EXPECT_NEAR(*cal.medianMs(), c.lateMs, 3.0);
    EXPECT_EQ(cal.errorsMs().size(), static_cast<size_t>(OffsetCalibration::kBeats));
  }
}

TEST(OffsetCalibration, TooFewTapsOrWildTapsGiveNoResult) {
  OffsetCalibration cal;
  cal.Start(0, 0);
  for (double now = 0; !cal.finished(); now += 1.0 / 60) {
    if (!cal.Update(now)) continue;
    if (cal.beatsPlayed() % 3 == 0) cal.Tap(now + 0.01);  // 5 taps
    cal.Tap(now + 0.25);                                  // halfway to the next click: ignored
  }
  EXPECT_FALSE(cal.medianMs().has_value());
  EXPECT_EQ(cal.errorsMs().size(), 5u);
}

}  // namespace
}  // namespace vireon
