/*
 * Keeps a daily count through the record functions it was given.
 */
#include "game/panels/DailyVideos.h"

#include "game/core/TimeUtil.h"
#include "game/progress/RecordTransaction.h"

namespace vireon {

int DailyVideos::Today() const {
  const int64_t now = TimeUtil::GetCurrentTime();
  if (now < TimeUtil::GetTomorrowBegin(record_.lastReset(0))) return record_.count(0);
  // The reset time and the cleared count go into one save, so neither is stored alone.
  RecordTransaction tx;
  record_.lastReset(now);
  const int count = record_.reset();
  tx.Commit();
  return count;
}

int DailyVideos::Watched() const {
  return record_.count(1);
}

}  // namespace vireon
