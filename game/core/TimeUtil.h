#pragma once
// The wall clock in milliseconds since 1970-01-01 00:00 UTC, the day rule of every daily counter
// and the countdown text.
//
// Once StartClock has run, GetCurrentTime is the trusted time: the wall clock while it is at or
// past the furthest time seen, else the furthest time seen moved on by the real time that has
// passed since (docs/clock.md). A clock set back gains nothing and loses nothing.
#include <cstdint>
#include <string>

namespace vireon {

class TimeUtil {
 public:
  /// Now, in milliseconds since 1970 UTC: the trusted time (see above). Before StartClock, the
  /// engine's wall clock (eng::WallClock, which headless runs and tests replace).
  static int64_t GetCurrentTime();
  /// The wall clock as it reads, trusted or not.
  static int64_t WallTime();
  /// Begins judging the wall clock against `furthestSeen` (ms; the record's mark). Logs one
  /// line when the wall clock is already behind it.
  static void StartClock(int64_t furthestSeen);
  /// The furthest time seen so far (what the record keeps); 0 before StartClock.
  static int64_t FurthestSeen();
  /// Start of the calendar day after `time` (ms), days counted in UTC+8: a new day begins at
  /// 16:00 UTC whatever the device's time zone. Saturates at the ends of int64.
  static int64_t GetTomorrowBegin(int64_t time);
  /// A countdown as HH:MM:SS from milliseconds; empty at 100 hours or more and below 0 s.
  static std::string FormatLongToTimeStr(int64_t ms);
  /// a + b, held at the ends of int64 instead of wrapping.
  static int64_t AddSat(int64_t a, int64_t b);
};

}  // namespace vireon
