#pragma once
// The wall clock in milliseconds since 1970-01-01 00:00 UTC, the day rule of every daily counter
// and the countdown text.
#include <cstdint>
#include <string>

namespace vireon {

class TimeUtil {
 public:
  /// Now, in milliseconds since 1970 UTC, from the engine's wall clock (eng::WallClock, which
  /// headless runs and tests replace).
  static int64_t GetCurrentTime();
  /// Start of the calendar day after `time` (ms), days counted in UTC+8: a new day begins at
  /// 16:00 UTC whatever the device's time zone.
  static int64_t GetTomorrowBegin(int64_t time);
  /// A countdown as HH:MM:SS from milliseconds; empty at 100 hours or more and below 0 s.
  static std::string FormatLongToTimeStr(int64_t ms);
};

}  // namespace vireon
