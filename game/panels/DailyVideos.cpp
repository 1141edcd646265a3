/*
 * Keeps a daily count through the record's function pointers. Watched adds without looking at the
 * date, so Today has to run first on a new day.
 */
#include "game/panels/DailyVideos.h"

#include "game/core/TimeUtil.h"

namespace vireon {

int DailyVideos::Today() const {
  const int64_t now = TimeUtil::GetCurrentTime();
  if (now < TimeUtil::GetTomorrowBegin(record_.lastReset(0))) return record_.count(0);
  record_.lastReset(now);
  return record_.reset();
}

int DailyVideos::Watched() const {
  return record_.count(1);
}

}  // namespace vireon
