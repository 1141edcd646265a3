/*
 * Measures frame lengths on the steady clock and keeps the process-wide wall clock.
 */
#include "engine/time/Clock.h"

#include <algorithm>

namespace eng {

double SteadyFrameClock::NextDelta() {
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    last_ = now;
    return 1.0 / 60.0;
  }
  const double dt = std::chrono::duration<double>(now - last_).count();
  // Stores the unclamped time, so the excess of a stall is dropped: with a cap of 0.1, a 2 s stall
  // yields 0.1 and is not caught up later.
  last_ = now;
  return std::clamp(dt, 0.0, maxDelta_);
}

int64_t SystemWallClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
SystemWallClock gSystem;
// Not owned; a replacement must outlive its use.
WallClock* gCurrent = &gSystem;
}  // namespace

WallClock& WallClock::Current() {
  return *gCurrent;
}
void WallClock::SetCurrent(WallClock* clock) {
  gCurrent = clock ? clock : &gSystem;
}

}  // namespace eng
