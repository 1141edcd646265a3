// The heard-position smoother: never back, toward the device's estimate, jumps followed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/HeardClock.h"

using eng::HeardClock;

namespace {

struct Read {
  double now, raw, truth;
  bool running = true;
};

// A sequence of reads: `reads` from a generator over clock time, `fps` reads a second.
std::vector<Read> Reads(double seconds, double fps, const std::function<Read(double)>& at) {
  std::vector<Read> out;
  for (int i = 0; i <= int(seconds * fps); ++i) out.push_back(at(i / fps));
  return out;
}

// What an SDL device gives: the estimate anchored at each 1024-frame buffer, with the buffer's
// moment late by up to `jitter` seconds (the mixer's thread wakes late).
double BufferedEstimate(double t, double jitter) {
  const double buffer = 1024.0 / 44100;
  const double k = std::floor(t / buffer);
  const double late = jitter * std::fmod(k * 0.618, 1.0);
  double mixedAt = k * buffer + late;
  if (mixedAt > t) mixedAt -= buffer;
  const double start = std::floor(mixedAt / buffer) * buffer;
  return start + std::min(t - mixedAt, buffer);
}

struct Case {
  std::string name;
  std::vector<Read> reads;
  double settle;    ///< clock time after which the error must be small (s)
  double maxError;  ///< |smoothed - truth| after settling (s)
  bool monotonic = true;
};

std::vector<Case> Cases() {
  const double ms = 1e-3;
  return {
      {"exact estimate is passed through",
       Reads(2, 60,
             [](double t) {
               return Read{t, t, t};
             }),
       0, 1e-9},
      {"estimate 20 ms ahead at once: caught up without a jump",
       Reads(2, 60,
             [=](double t) {
               return Read{t, t + (t > 0.5 ? 20 * ms : 0), t + (t > 0.5 ? 20 * ms : 0)};
             }),
       1.2, 1 * ms},
      {"estimate falls 20 ms back: held, then drifts to it",
       Reads(2, 60,
             [=](double t) {
               return Read{t, t - (t > 0.5 ? 20 * ms : 0), t - (t > 0.5 ? 20 * ms : 0)};
             }),
       1.5, 1 * ms},
      {"alternating 3 ms jitter at 60 fps",
       Reads(3, 60,
             [=](double t) {
               return Read{t, t + ((int(t * 60) % 2) ? 3 : -3) * ms, t};
             }),
       0.5, 2 * ms},
      {"alternating 3 ms jitter at 20 fps",
       Reads(3, 20,
             [=](double t) {
               return Read{t, t + ((int(t * 20) % 2) ? 3 : -3) * ms, t};
             }),
       0.5, 3 * ms},
      {"device buffers with late wake-ups at 144 fps",
       Reads(3, 144,
             [=](double t) {
               return Read{t, BufferedEstimate(t, 2 * ms), t};
             }),
       0.5, 3 * ms},
      {"device clock 1 % fast",
       Reads(4, 60,
             [](double t) {
               return Read{t, 1.01 * t, 1.01 * t};
             }),
       0.5, 2 * ms},
      {"paused: stands still",
       Reads(2, 60,
             [](double t) {
               const double p = std::min(t, 1.0);
               return Read{t, p, p, t <= 1.0};
             }),
       0, 1e-9},
      {"seek back 2 s is followed at once",
       Reads(3, 60,
             [](double t) {
               const double p = t < 1 ? 5 + t : 3 + t;
               return Read{t, p, p};
             }),
       0, 1e-9, false},
  };
}

TEST(HeardClock, SmoothsEverySequenceTowardTheTruthWithoutSteppingBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    HeardClock clock;
    double last = -1e9, lastNow = 0, worst = 0;
    for (const Read& r : c.reads) {
      const double v = clock.Update(r.now, r.raw, r.running);
      if (c.monotonic) {
        EXPECT_GE(v, last) << "at " << r.now;
        // Nor a jump forward: at most twice the clock's own step.
        if (&r != &c.reads.front()) EXPECT_LE(v - last, 2 * (r.now - lastNow)) << "at " << r.now;
      }
      last = v;
      lastNow = r.now;
      if (r.now >= c.settle) worst = std::max(worst, std::abs(v - r.truth));
    }
    EXPECT_LE(worst, c.maxError);
  }
}

TEST(HeardClock, ResetTakesTheNextEstimateAsItIs) {
  HeardClock clock;
  clock.Update(0, 1.0, true);
  clock.Update(0.1, 1.1, true);
  clock.Reset();
  EXPECT_DOUBLE_EQ(clock.Update(0.2, 1.13, true), 1.13);  // within the jump distance, yet taken
  EXPECT_DOUBLE_EQ(clock.error(), 0);
}

}  // namespace
