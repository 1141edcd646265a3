#pragma once
// The static layer over the player record: loads or creates it once, and offers one small
// operation per field. Every change saves the whole record and posts DataEvent::Refresh; an
// operation that takes a cost and gives a good runs in a RecordTransaction, one save for both.
// Values added are held within their ranges (RecordRanges), never wrapped.
// "Returns" is the field after the operation; a neutral argument (0, -1, false) only reads.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/PlayerData.h"

namespace eng {
class PrefsStore;
}

namespace vireon {

class PlayerLocalData {
 public:
  /// Loads the record from `store` (kept by reference for the rest of the run) or creates a
  /// new player's, and saves it at once. A stored text that cannot be read as the record is
  /// first copied to a backup key (see BackupKeyPrefix).
  static void PullData(eng::PrefsStore& store);
  /// Serialises the record, stores it durably, then posts DataEvent::Refresh. Inside a
  /// RecordTransaction it only marks the record changed: the commit saves once.
  static void SaveData();
  /// value + delta held within [lo, hi], without wrapping.
  static int AddHeld(int value, int delta, int lo, int hi);
  /// True while a RecordTransaction is open.
  static bool InTransaction();
  /// Called just before (false) and just after (true) each durable save: the driver's kill
  /// points.
  using SaveHook = std::function<void(bool stored)>;
  static void SetSaveHook(SaveHook hook);
  /// Durable saves of the record since the process started (`dump saves`).
  static int64_t SaveCount();

  static int ModifCurrentLevel(int delta);
  static int SetCurrentLevel(int levelId);
  static const std::vector<int>& ModifUnlockLevel(int levelId);
  static int ModifDiamond(int delta);
  static int ModifPower(int delta);
  static int ModifHeart(int delta);
  static int ModifCollectCrown(int delta);
  static int ModifCollectDiamond(int delta);
  static int ModifReviveCount(int delta);
  static int ModifWatchVideoCount(int delta);
  static int ModifTaskScoreCount(int delta);
  static const std::vector<int>& ModifOwnSkins(int skinId);
  /// Also posts DataEvent::RefreshSkin, even when the skin was already in use.
  static int ModifUseSkin(int skinId);
  /// Times in ms since 1970; 0 reads.
  static int64_t ModifFreeDialTime(int64_t time);
  static int64_t ModifInfinitePowerTime(int64_t time);
  static int64_t ModifLastRateTime(int64_t time);
  static int64_t ModifLastDailyPowerTime(int64_t time);
  static int64_t ModifLastDailyGemsTime(int64_t time);
  /// In memory only; reaches the store with the next save.
  static void ResetFreeDialTime();
  // One-way flags.
  static bool ModifDialUnlockMap(bool value);
  static bool ModifIsProtocol(bool value);
  static bool ModifIsProtocolNew(bool value);
  static bool ModifIsRate(bool value);
  static bool ModifFirstWeekSign(bool value);
  static bool ModifNewPlayer(bool value);
  static bool ModifOpenBGM(bool value);
  static bool ModifOpenSound(bool value);
  static bool GetOpenBGM();
  static bool GetOpenSound();
  static int ModifVideoSpinCount(int delta);
  static int ResetVideoSpinCount();
  static int ModifDailyPowerCount(int delta);
  static int ModifDailyGemsCount(int delta);
  static int ResetDailyPowerCount();
  static int ResetDailyGemsCount();
  /// Starts a regeneration period only when none runs.
  static int64_t ModifReducePowerTime(int64_t time);
  static int64_t ResetReducePowerTime(int64_t time);
  static const std::vector<int64_t>& ModifSignRate(int64_t time);
  static void ResetSignRate();
  static const std::vector<int>& ModifLevelRate(int levelId, int percent);
  static const std::vector<int>& ModifLevelCrown(int levelId, int crowns);
  static const std::vector<int>& ModifCloudSkinCollectCrown(int slot, int value);
  /// An imported song's best (SongBests; zeros when it has none).
  static SongBest SongBestOf(const std::string& digest);
  /// Raises an imported song's best percent and crowns at one difficulty (0 easy, 1 normal,
  /// 2 hard) to these values when they are higher; one save for both.
  static SongBest ModifSongBest(const std::string& digest, int difficulty, int percent, int crowns);
  static const std::vector<int>& ModifTaskScoreGetCount(int taskPosition);
  static const std::vector<int>& ModifTaskRewardGetCount(int rewardId);

  /// The record in memory (read-only). Valid after PullData.
  static const PlayerData& Record();
  /// True once PullData has run.
  static bool Loaded();

  /// `dump record`: the record in memory as one JSON line, keys in the saved order.
  static std::string DumpRecord();
  /// Unreadable records are kept under this prefix + a number ("Vireon2_0530.unreadable.1").
  static std::string BackupKeyPrefix();

 private:
  friend class RecordTransaction;
  static void BeginTransaction();
  /// Leaves a scope: a commit of the outermost one saves once if anything changed; a scope left
  /// without committing puts `restore` back.
  static void EndTransaction(bool commit, const PlayerData* restore);
  static void StartTrustedClock();
  static void Store();
};

}  // namespace vireon
