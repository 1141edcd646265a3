/*
 * Checks the time helpers with tables of millisecond values: the next midnight at UTC+8, a
 * countdown as text, and the current time read from a replaceable engine clock.
 */
#include "game/core/TimeUtil.h"

#include <gtest/gtest.h>

#include "engine/time/Clock.h"

namespace vireon {
namespace {

TEST(TimeUtilTest, TomorrowBeginsAtMidnightUtcPlusEight) {
  struct Case {
    int64_t time, tomorrow;
  };
  // Midnight at UTC+8 is 16:00 UTC, or 57'600'000 ms into the day. A time exactly on it already
  // belongs to the new day, so the answer is 86'400'000 later: 144'000'000.
  const Case cases[] = {
      {0, 57'600'000},
      {57'599'999, 57'600'000},
      {57'600'000, 144'000'000},
      {144'000'000 - 1, 144'000'000},
      {-1, 57'600'000},                        // 1969-12-31 23:59:59.999 UTC is 07:59 at UTC+8
      {-28'800'001, -28'800'000},              // just before midnight UTC+8 of 1970-01-01
      {1'766'448'000'000, 1'766'505'600'000},  // 2025-12-23 00:00 UTC -> 16:00 UTC same day
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeUtil::GetTomorrowBegin(c.time), c.tomorrow) << "time " << c.time;
}

TEST(TimeUtilTest, CountdownText) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  // 359'999'999 ms is 359'999 whole seconds, or 99:59:59; one millisecond more no longer fits two
  // hour digits.
  const Case cases[] = {
      {0, "00:00:00"},
      {999, "00:00:00"},
      {59'999, "00:00:59"},
      {60'000, "00:01:00"},
      {65'000, "00:01:05"},
      {3'600'000, "01:00:00"},
      {359'999'999, "99:59:59"},
      {360'000'000, ""},                          // 100 hours
      {-999, "00:00:00"},                         // truncated toward zero
      {-1'000, ""},                               // minus one second
      {(int64_t{1} << 32) + 65'000, "00:01:05"},  // only the low 32 bits count
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeUtil::FormatLongToTimeStr(c.ms), c.text) << "ms " << c.ms;
}

TEST(TimeUtilTest, ReadsTheEngineWallClock) {
  eng::ManualWallClock clock(1'234'567);
  eng::WallClock::SetCurrent(&clock);
  EXPECT_EQ(TimeUtil::GetCurrentTime(), 1'234'567);
  clock.Advance(1'000);
  EXPECT_EQ(TimeUtil::GetCurrentTime(), 1'235'567);
  // The clock is a local object, so it must be unhooked before the test returns.
  eng::WallClock::SetCurrent(nullptr);
  EXPECT_GT(TimeUtil::GetCurrentTime(), 1'700'000'000'000);  // the system clock again
}

}  // namespace
}  // namespace vireon
