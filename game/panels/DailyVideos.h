#pragma once
// A daily allowance of rewarded videos kept in the player record: how many were watched since
// the last reset and when that reset was. The first look on a new day (midnight UTC+8) starts
// the count over. The gems and the energy panels each keep one, over their own record fields.
#include <cstdint>

namespace vireon {

class DailyVideos {
 public:
  /// The record operations of one allowance (PlayerLocalData's, read with a neutral argument).
  struct Record {
    int (*count)(int delta) = nullptr;
    int64_t (*lastReset)(int64_t time) = nullptr;
    int (*reset)() = nullptr;
  };

  constexpr DailyVideos(Record record, int perDay) : record_(record), perDay_(perDay) {}

  /// Videos watched today; on a new day since the last reset (or with none yet) the count is
  /// reset first and the reset time set to now (the injectable clock).
  int Today() const;
  /// One more watched; returns today's count.
  int Watched() const;
  /// Videos left for `count` watched (never below zero).
  int Left(int count) const { return count >= perDay_ ? 0 : perDay_ - count; }
  /// Whether another video may be watched after `count`.
  bool Available(int count) const { return count < perDay_; }

 private:
  Record record_;
  int perDay_;
};

}  // namespace vireon
