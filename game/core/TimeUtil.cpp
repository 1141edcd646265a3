#include "game/core/TimeUtil.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/io/Log.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace vireon {
namespace {

constexpr int64_t kJumpMs = 2'000;  // wall moves beyond real time by more than this: a jump

struct TrustedClock {
  bool started = false;
  const eng::WallClock* source = nullptr;  // the clock the mark was taken from
  int64_t furthest = 0;
  int64_t lastWall = 0;
  double lastReal = 0;  // eng::Time::unscaledTime at the last read
};

TrustedClock& Clock() {
  static TrustedClock clock;
  return clock;
}

int64_t RealElapsedMs(TrustedClock& c) {
  const double real = eng::Time::unscaledTime;
  // A reset frame clock (a new game in tests) counts as no time passed.
  const double seconds = real >= c.lastReal ? real - c.lastReal : 0.0;
  c.lastReal = real;
  return static_cast<int64_t>(seconds * 1000.0);
}

// A leading "0" for anything up to 9, negatives included: "0-1" makes a negative countdown
// long enough to be dropped below.
std::string Part(int v) {
  return v <= 9 ? fmt::format("0{}", v) : fmt::format("{}", v);
}

}  // namespace

int64_t TimeUtil::AddSat(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return out;
}

int64_t TimeUtil::WallTime() {
  return eng::WallClock::Current().NowMs();
}

void TimeUtil::StartClock(int64_t furthestSeen) {
  TrustedClock& c = Clock();
  const int64_t wall = WallTime();
  c.started = true;
  c.source = &eng::WallClock::Current();
  c.lastWall = wall;
  c.lastReal = eng::Time::unscaledTime;
  c.furthest = std::max(furthestSeen, wall);
  if (wall < AddSat(furthestSeen, -kJumpMs))
    eng::log::Warn(
        "clock: wall time {} is {} s behind the furthest time seen {}; periods run from there",
        wall, AddSat(furthestSeen, -wall) / 1000, furthestSeen);
}

int64_t TimeUtil::FurthestSeen() {
  return Clock().started ? Clock().furthest : 0;
}

int64_t TimeUtil::GetCurrentTime() {
  TrustedClock& c = Clock();
  const int64_t wall = WallTime();
  if (!c.started) return wall;
  if (c.source != &eng::WallClock::Current()) {
    // Another clock put in place (a test's, or back to the system's): the mark starts over
    // from it rather than judging one clock by another.
    c.source = &eng::WallClock::Current();
    c.furthest = c.lastWall = wall;
    c.lastReal = eng::Time::unscaledTime;
    return wall;
  }
  const int64_t elapsed = RealElapsedMs(c);
  const int64_t moved = AddSat(wall, -c.lastWall);
  if (moved < -kJumpMs)
    eng::log::Warn("clock: wall time went back {} s; periods keep running from {}", -moved / 1000,
                   AddSat(c.furthest, elapsed));
  else if (moved > AddSat(elapsed, kJumpMs))
    eng::log::Warn("clock: wall time jumped ahead {} s", AddSat(moved, -elapsed) / 1000);
  c.lastWall = wall;
  // Behind the mark the trusted time runs on at the real rate; a clock that only moves when told
  // (the headless driver's) keeps the mark where it is while it is at or past it.
  c.furthest = wall >= c.furthest ? wall : std::max(wall, AddSat(c.furthest, elapsed));
  return c.furthest;
}

int64_t TimeUtil::GetTomorrowBegin(int64_t time) {
  constexpr int64_t kDay = 86'400'000;
  constexpr int64_t kEightHours = 28'800'000;
  constexpr int64_t kSixteenHours = 57'600'000;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // No day begins after the last representable one: the far end is held, not wrapped.
  if (time > kMax - kDay) return kMax;
  if (time < std::numeric_limits<int64_t>::min() + 2 * kDay)
    return std::numeric_limits<int64_t>::min();
  // Floor division, so times before 1970 still land on their own day.
  const int64_t shifted = AddSat(time, kEightHours);
  int64_t days = shifted / kDay;
  if (shifted % kDay < 0) --days;
  return AddSat(days * kDay, kSixteenHours);
}

std::string TimeUtil::FormatLongToTimeStr(int64_t ms) {
  // The countdown works on the low 32 bits as a signed count, like the rest of the energy code.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
  const int total = low / 1000;
  const int hours = total / 3600;
  const int minutes = (total / 60) % 60;
  const int seconds = total % 60;
  std::string text = Part(hours) + ":" + Part(minutes) + ":" + Part(seconds);
  if (text.size() >= 9) return {};
  return text;
}

}  // namespace vireon
