#pragma once
#include <chrono>
#include <cstdint>

namespace eng {

/// Where frame durations come from: the real steady clock in the window, a fixed step headless.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  /// Seconds since the previous call (the first call returns the nominal step).
  virtual double NextDelta() = 0;
};

class FixedFrameClock : public FrameClock {
 public:
  /// Every frame lasts `step` seconds.
  explicit FixedFrameClock(double step = 1.0 / 60.0) : step_(step) {}
  double NextDelta() override { return step_; }
  double step() const { return step_; }

 private:
  double step_;
};

class SteadyFrameClock : public FrameClock {
 public:
  /// `maxDelta` caps a long stall (a window drag, a breakpoint) so the game never leaps.
  explicit SteadyFrameClock(double maxDelta = 0.1) : maxDelta_(maxDelta) {}
  double NextDelta() override;

 private:
  double maxDelta_;
  bool started_ = false;
  std::chrono::steady_clock::time_point last_;
};

/// Milliseconds since 1970-01-01 00:00 UTC.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual int64_t NowMs() const = 0;

  /// The clock the game reads; the system clock unless replaced (headless runs, tests).
  static WallClock& Current();
  static void SetCurrent(WallClock* clock);  ///< nullptr restores the system clock
};

class SystemWallClock : public WallClock {
 public:
  int64_t NowMs() const override;
};

/// A wall clock that moves only when told to (headless driver `now`, tests).
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(int64_t nowMs = 0) : now_(nowMs) {}
  int64_t NowMs() const override { return now_; }
  void Set(int64_t nowMs) { now_ = nowMs; }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  int64_t now_;
};

}  // namespace eng
