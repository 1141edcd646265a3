#pragma once
// The one persisted player record. Members are in the order of the keys of the saved JSON
// object; the defaults are the new player's values.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/GameConfig.h"

namespace vireon {

/// The best of an imported song's levels, one slot per difficulty (easy, normal, hard).
struct SongBest {
  std::array<int, 3> rate = {0, 0, 0};   ///< best % per difficulty
  std::array<int, 3> crown = {0, 0, 0};  ///< most crowns per difficulty
  bool operator==(const SongBest&) const = default;
};

struct PlayerData {
  int CurrentLevel = 0;                   ///< level id selected last
  std::vector<int> UnlockLevel = {0};     ///< level ids unlocked for good
  int Diamond = GameConfig::defaultCoin;  ///< gems held
  int Heart = 0;                          ///< lives held
  int Revive = 0;                         ///< kept in the format, unused
  int Power = GameConfig::dePower;        ///< energy held
  int64_t ReducePowerTime = 0;            ///< ms since 1970; start of the regeneration period
  std::vector<int> OwnSkins = {0};        ///< skin ids owned
  int UseSkin = 0;                        ///< skin id in use
  int64_t FreeDialTime = 0;               ///< ms; last free wheel spin
  bool DialUnlockMap = false;             ///< the wheel's level unlock was granted
  int VideoSpinCount = 0;                 ///< wheel spins bought with videos today
  std::vector<int> LevelRate = std::vector<int>(GameConfig::LevelCount(), 0);   ///< best %
  std::vector<int> LevelCrown = std::vector<int>(GameConfig::LevelCount(), 0);  ///< most crowns
  bool IsProtocol = false;                                                      ///< terms accepted
  bool IsProtocolNew = false;                         ///< newer terms accepted
  std::vector<int64_t> SignRate;                      ///< ms; sign-ins of the current cycle
  bool FirstWeekSign = true;                          ///< the first sign-in week still runs
  int64_t InfinitePowerTime = 0;                      ///< ms; end of an unlimited-energy period
  int CollectCrown = 0;                               ///< kept in the format; nothing raises it
  int CollectDiamond = 0;                             ///< diamonds picked in runs
  int ReviveCount = 0;                                ///< revives used
  int WatchVideoCount = 0;                            ///< reward videos watched
  std::vector<int> TaskScoreGetCount = {0, 0, 0, 0};  ///< task claims per task position
  int TaskScoreCount = 0;                             ///< task points earned
  std::vector<int> TaskRewardGetCount;                ///< ids of the claimed task-point rewards
  int64_t LastRateTime = 0;                           ///< ms; rating panel last shown
  bool IsRate = false;                                ///< the player rated the game
  bool OpenBGM = true;                                ///< music switch
  bool OpenSound = true;                              ///< effects switch
  int DailyGemsCount = 0;                             ///< gem videos watched today
  int64_t LastDailyGemsTime = 0;                      ///< ms; day marker of DailyGemsCount
  int DailyPowerCount = 0;                            ///< energy videos watched today
  int64_t LastDailyPowerTime = 0;                     ///< ms; day marker of DailyPowerCount
  std::vector<int> CloudSkinCollectCrown = std::vector<int>(30, 0);  ///< level * 3 + n picked
  bool newPlayer = true;                                             ///< no run has ended yet
  int64_t FurthestTime = 0;  ///< ms; the furthest wall time the game has seen (docs/clock.md)
  /// Imported songs' bests, keyed by the song file's MD5 (hex); absent in older records.
  std::map<std::string, SongBest> SongBests;

  // What the game can use; a loaded record is held within these (RecordRanges).
  static constexpr int kMaxDiamond = 999'999'999;
  static constexpr int kMaxHeart = 9'999;
  static constexpr int kMaxPower = 9'999;
  /// The last moment any time field may name: 9999-12-31 23:59:59.999 UTC.
  static constexpr int64_t kMaxTime = 253'402'300'799'999;

  /// What reading a stored text found.
  struct ReadReport {
    bool parsed = false;               ///< the text is a JSON object
    std::vector<std::string> missing;  ///< keys absent: they kept their new-player values
    std::vector<std::string> invalid;  ///< keys of the wrong type: new-player values too
    std::vector<std::string> unknown;  ///< keys the record does not know: dropped
  };

  /// The record as one line of JSON, keys in member order.
  std::string ToJson() const;
  /// Reads a stored text over a new player's record. Never throws.
  static PlayerData FromJson(std::string_view text, ReadReport* report = nullptr);
  /// The keys of the saved object, in order.
  static std::vector<std::string_view> Keys();

  bool operator==(const PlayerData&) const = default;
};

}  // namespace vireon
