/*
 * Keeps the one player record in memory, together with the store it is saved to, as shared state
 * behind static functions. PullData must run first: it sets the store, fills the record from the
 * stored text or a new player's values, backs up what it cannot read, and saves. After that the
 * operations change a field, many through small helpers that take a member pointer, then write the
 * whole record through Store and post a refresh. The lists they return are references into the
 * live record, so later changes show through them.
 */
#include "game/progress/PlayerLocalData.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"

namespace vireon {
namespace {

// The store is not owned; null means PullData has not run, which is also what Loaded reports.
struct State {
  PlayerData data;
  eng::PrefsStore* store = nullptr;
};

State& S() {
  static State state;
  return state;
}

PlayerData& D() {
  return S().data;
}

const std::string& RecordKey() {
  static const std::string key(GameConfig::myLocalId);
  return key;
}

// Grows with zeros and never shortens, so a longer stored list keeps its extra entries.
void PadTo(std::vector<int>& list, size_t size) {
  if (list.size() < size) list.resize(size, 0);
}

// Keeps an unreadable stored text under the first free backup key, so no later save can
// overwrite the only copy of it.
std::string KeepBackup(eng::PrefsStore& store, const std::string& text) {
  // Numbering starts at 1 and skips taken keys: with 1 and 2 in use the text goes under 3, so
  // earlier backups stay intact. The copy is made durable by the save that ends PullData.
  const std::string prefix = PlayerLocalData::BackupKeyPrefix();
  for (int n = 1;; ++n) {
    std::string key = fmt::format("{}{}", prefix, n);
    if (!store.HasKey(key)) {
      // An integer under the record's key (a hand-written prefs entry) is kept as it was.
      if (store.TypeOf(RecordKey()) == eng::PrefsStore::Type::Int)
        store.SetInt(key, store.GetInt(RecordKey()));
      else
        store.SetString(key, text);
      return key;
    }
  }
}

// A delta of 0 reads without saving or posting. No lower bound is applied: 5 with a delta of -8
// becomes -3, so a caller that spends must check the balance first.
int AddDelta(int PlayerData::*field, int delta) {
  if (delta != 0) {
    D().*field += delta;
    PlayerLocalData::SaveData();
  }
  return D().*field;
}

// Zero and negative deltas only read, so these counters go down through ResetCount alone.
int AddPositive(int PlayerData::*field, int delta) {
  if (delta > 0) {
    D().*field += delta;
    PlayerLocalData::SaveData();
  }
  return D().*field;
}

// Zero and negative times only read, so this cannot clear a field. A positive time replaces the
// old one even if it is earlier.
int64_t SetTime(int64_t PlayerData::*field, int64_t time) {
  if (time > 0) {
    D().*field = time;
    PlayerLocalData::SaveData();
  }
  return D().*field;
}

// Raising a flag that is already up neither saves nor posts, so repeated calls cost nothing.
bool RaiseFlag(bool PlayerData::*flag, bool value) {
  if (!(D().*flag) && value) {
    D().*flag = true;
    PlayerLocalData::SaveData();
  }
  return D().*flag;
}

// Both values are real settings here, so no argument is a pure read; GetOpenBGM and GetOpenSound
// serve that purpose.
bool SetSwitch(bool PlayerData::*flag, bool value) {
  if (D().*flag != value) {
    D().*flag = value;
    PlayerLocalData::SaveData();
  }
  return D().*flag;
}

// Saves and posts even when the count is already 0.
int ResetCount(int PlayerData::*field) {
  D().*field = 0;
  PlayerLocalData::SaveData();
  return 0;
}

}  // namespace

std::string PlayerLocalData::BackupKeyPrefix() {
  return fmt::format("{}.unreadable.", GameConfig::myLocalId);
}

void PlayerLocalData::PullData(eng::PrefsStore& store) {
  // Set before anything else because the SaveData at the end writes through this pointer.
  S().store = &store;
  const std::string text = store.GetString(RecordKey());
  // Tested before the empty check, so a number under the key gets its backup whatever text
  // GetString gave for it.
  if (store.TypeOf(RecordKey()) == eng::PrefsStore::Type::Int) {
    D() = PlayerData{};
    const std::string backup = KeepBackup(store, text);
    eng::log::Error(
        "player record under \"{}\" is a number, not a record; kept it as \"{}\" and starting "
        "from a new player",
        RecordKey(), backup);
  } else if (text.empty()) {
    D() = PlayerData{};
    eng::log::Info("player record: none stored, new player");
  } else {
    PlayerData::ReadReport report;
    D() = PlayerData::FromJson(text, &report);
    // FromJson has already returned a new player's record in this case, so only the old text needs
    // care.
    if (!report.parsed) {
      const std::string backup = KeepBackup(store, text);
      eng::log::Error(
          "player record under \"{}\" is not a readable record; kept it as \"{}\" and starting "
          "from a new player",
          RecordKey(), backup);
    } else {
      if (!report.invalid.empty()) {
        // Those values are replaced on the next save: keep the text they came from.
        const std::string backup = KeepBackup(store, text);
        eng::log::Error(
            "player record: wrong type for {}; new-player values used, original kept as \"{}\"",
            fmt::join(report.invalid, ", "), backup);
      }
      if (!report.missing.empty())
        eng::log::Warn("player record: missing {}; new-player values used",
                       fmt::join(report.missing, ", "));
      if (!report.unknown.empty())
        eng::log::Warn("player record: unknown keys dropped: {}", fmt::join(report.unknown, ", "));
      // Records from builds with fewer levels gain the new ones.
      PadTo(D().LevelRate, GameConfig::LevelCount());
      // A list shorter than the level count gets zeros at its end, meaning no result yet; best
      // values already stored keep their index.
      PadTo(D().LevelCrown, GameConfig::LevelCount());
      // Readers index all four task positions.
      PadTo(D().TaskScoreGetCount, 4);
    }
  }
  // Runs on every path, so a new record, padded lists and any backup reach the store at once, and
  // listeners get a first refresh.
  SaveData();
}

void PlayerLocalData::Store() {
  eng::PrefsStore* store = S().store;
  // The change stays in memory, but a later PullData replaces the whole record and drops it.
  if (!store) {
    eng::log::Error("player record: changed before it was loaded; not saved");
    return;
  }
  store->SetString(RecordKey(), D().ToJson());
  // A failed save is only logged. Memory still holds the change, and the next save writes the full
  // record again.
  if (!store->Save()) eng::log::Error("player record: the preferences store could not be saved");
}

void PlayerLocalData::SaveData() {
  // Stored before the post: a failing listener must not cost the player the change.
  Store();
  EventManager<DataEvent>::PostNotification(DataEvent::Refresh, nullptr);
}

int PlayerLocalData::ModifCurrentLevel(int delta) {
  return AddDelta(&PlayerData::CurrentLevel, delta);
}

// Takes a level id, not a step, and 0 is a valid id; it therefore saves and posts on every call,
// even for the same level.
int PlayerLocalData::SetCurrentLevel(int levelId) {
  D().CurrentLevel = levelId;
  SaveData();
  return D().CurrentLevel;
}

// Each id is held once. A new player's list already contains 0, so passing 0 to such a record only
// reads.
const std::vector<int>& PlayerLocalData::ModifUnlockLevel(int levelId) {
  auto& list = D().UnlockLevel;
  if (std::find(list.begin(), list.end(), levelId) == list.end()) {
    list.push_back(levelId);
    SaveData();
  }
  return list;
}

int PlayerLocalData::ModifDiamond(int delta) {
  return AddDelta(&PlayerData::Diamond, delta);
}
int PlayerLocalData::ModifPower(int delta) {
  return AddDelta(&PlayerData::Power, delta);
}
int PlayerLocalData::ModifHeart(int delta) {
  return AddDelta(&PlayerData::Heart, delta);
}
int PlayerLocalData::ModifCollectCrown(int delta) {
  return AddDelta(&PlayerData::CollectCrown, delta);
}
int PlayerLocalData::ModifCollectDiamond(int delta) {
  return AddDelta(&PlayerData::CollectDiamond, delta);
}
int PlayerLocalData::ModifReviveCount(int delta) {
  return AddDelta(&PlayerData::ReviveCount, delta);
}
int PlayerLocalData::ModifWatchVideoCount(int delta) {
  return AddDelta(&PlayerData::WatchVideoCount, delta);
}
int PlayerLocalData::ModifTaskScoreCount(int delta) {
  return AddDelta(&PlayerData::TaskScoreCount, delta);
}

// Skin 0 is a real id, so the reading argument is a negative one.
const std::vector<int>& PlayerLocalData::ModifOwnSkins(int skinId) {
  auto& list = D().OwnSkins;
  if (skinId >= 0 && std::find(list.begin(), list.end(), skinId) == list.end()) {
    list.push_back(skinId);
    SaveData();
  }
  return list;
}

// Does not go through SaveData, because the skin post has to fall between the store and the
// refresh. OwnSkins is not consulted: ownership is the caller's to check.
int PlayerLocalData::ModifUseSkin(int skinId) {
  if (skinId >= 0) {
    D().UseSkin = skinId;
    // Same order of posts as ever (skin, then refresh); the store comes first.
    Store();
    EventManager<DataEvent>::PostNotification(DataEvent::RefreshSkin, nullptr);
    EventManager<DataEvent>::PostNotification(DataEvent::Refresh, nullptr);
  }
  return D().UseSkin;
}

int64_t PlayerLocalData::ModifFreeDialTime(int64_t time) {
  return SetTime(&PlayerData::FreeDialTime, time);
}
int64_t PlayerLocalData::ModifInfinitePowerTime(int64_t time) {
  return SetTime(&PlayerData::InfinitePowerTime, time);
}
int64_t PlayerLocalData::ModifLastRateTime(int64_t time) {
  return SetTime(&PlayerData::LastRateTime, time);
}
int64_t PlayerLocalData::ModifLastDailyPowerTime(int64_t time) {
  return SetTime(&PlayerData::LastDailyPowerTime, time);
}
int64_t PlayerLocalData::ModifLastDailyGemsTime(int64_t time) {
  return SetTime(&PlayerData::LastDailyGemsTime, time);
}

// Needed because ModifFreeDialTime treats 0 as a read and cannot clear the field.
void PlayerLocalData::ResetFreeDialTime() {
  D().FreeDialTime = 0;
}

bool PlayerLocalData::ModifDialUnlockMap(bool value) {
  return RaiseFlag(&PlayerData::DialUnlockMap, value);
}
bool PlayerLocalData::ModifIsProtocol(bool value) {
  return RaiseFlag(&PlayerData::IsProtocol, value);
}
bool PlayerLocalData::ModifIsProtocolNew(bool value) {
  return RaiseFlag(&PlayerData::IsProtocolNew, value);
}
bool PlayerLocalData::ModifIsRate(bool value) {
  return RaiseFlag(&PlayerData::IsRate, value);
}

// This flag only falls: false is the argument that acts, and true reads.
bool PlayerLocalData::ModifFirstWeekSign(bool value) {
  if (D().FirstWeekSign && !value) {
    D().FirstWeekSign = false;
    SaveData();
  }
  return D().FirstWeekSign;
}

// As with FirstWeekSign, true reads and false ends the state for good.
bool PlayerLocalData::ModifNewPlayer(bool value) {
  if (!value && D().newPlayer) {
    D().newPlayer = false;
    SaveData();
  }
  return D().newPlayer;
}

bool PlayerLocalData::ModifOpenBGM(bool value) {
  return SetSwitch(&PlayerData::OpenBGM, value);
}
bool PlayerLocalData::ModifOpenSound(bool value) {
  return SetSwitch(&PlayerData::OpenSound, value);
}
bool PlayerLocalData::GetOpenBGM() {
  return D().OpenBGM;
}
bool PlayerLocalData::GetOpenSound() {
  return D().OpenSound;
}

int PlayerLocalData::ModifVideoSpinCount(int delta) {
  // The limit is tested before adding: at 4 a delta of 1 still gives 5, after which further deltas
  // are ignored until ResetVideoSpinCount.
  if (delta != 0 && D().VideoSpinCount <= 4) {
    D().VideoSpinCount += delta;
    SaveData();
  }
  return D().VideoSpinCount;
}

int PlayerLocalData::ResetVideoSpinCount() {
  return ResetCount(&PlayerData::VideoSpinCount);
}

int PlayerLocalData::ModifDailyPowerCount(int delta) {
  return AddPositive(&PlayerData::DailyPowerCount, delta);
}
int PlayerLocalData::ModifDailyGemsCount(int delta) {
  return AddPositive(&PlayerData::DailyGemsCount, delta);
}

int PlayerLocalData::ResetDailyPowerCount() {
  return ResetCount(&PlayerData::DailyPowerCount);
}
int PlayerLocalData::ResetDailyGemsCount() {
  return ResetCount(&PlayerData::DailyGemsCount);
}

// A stored 0 means no period is running. With 0 stored, 1000 is taken; a following 2000 is ignored
// and 1000 returned.
int64_t PlayerLocalData::ModifReducePowerTime(int64_t time) {
  if (time > 0 && D().ReducePowerTime == 0) {
    D().ReducePowerTime = time;
    SaveData();
  }
  return D().ReducePowerTime;
}

// Overwrites unconditionally: a time restarts the period, and 0 ends it so that
// ModifReducePowerTime can start another.
int64_t PlayerLocalData::ResetReducePowerTime(int64_t time) {
  D().ReducePowerTime = time;
  SaveData();
  return D().ReducePowerTime;
}

// Times are appended in call order, with no check for a repeated day.
const std::vector<int64_t>& PlayerLocalData::ModifSignRate(int64_t time) {
  if (time > 0) {
    D().SignRate.push_back(time);
    SaveData();
  }
  return D().SignRate;
}

void PlayerLocalData::ResetSignRate() {
  D().SignRate.clear();
  SaveData();
}

const std::vector<int>& PlayerLocalData::ModifLevelRate(int levelId, int percent) {
  auto& list = D().LevelRate;
  if (levelId < 0) return list;  // no index to pad to
  // Level 5 on a list of three grows it to six, so the index below is valid. Growth alone is not
  // saved.
  PadTo(list, static_cast<size_t>(levelId) + 1);
  // Only a better result is kept: 85 replaces 70, 60 does not, and 120 is stored as 100.
  if (list[levelId] < percent) {
    list[levelId] = std::min(percent, 100);
    SaveData();
  }
  return list;
}

const std::vector<int>& PlayerLocalData::ModifLevelCrown(int levelId, int crowns) {
  auto& list = D().LevelCrown;
  // A negative level or crown count reads without growing the list.
  if (levelId >= 0 && crowns >= 0) {
    PadTo(list, static_cast<size_t>(levelId) + 1);
    if (list[levelId] < crowns) {
      list[levelId] = crowns;
      SaveData();
    }
  }
  return list;
}

const std::vector<int>& PlayerLocalData::ModifCloudSkinCollectCrown(int slot, int value) {
  auto& list = D().CloudSkinCollectCrown;
  if (slot < 0) return list;
  PadTo(list, static_cast<size_t>(slot) + 1);
  // The first positive value in a slot stays; later ones are ignored. Slots run level * 3 + n, so
  // level 2 with n 1 is slot 7.
  if (value > 0 && list[slot] == 0) {
    list[slot] = value;
    SaveData();
  }
  return list;
}

const std::vector<int>& PlayerLocalData::ModifTaskScoreGetCount(int taskPosition) {
  auto& list = D().TaskScoreGetCount;
  // Unlike the level lists, this one is not grown: a position outside it, such as -1, only reads.
  // PullData guarantees at least four entries.
  if (taskPosition >= 0 && static_cast<size_t>(taskPosition) < list.size()) {
    ++list[taskPosition];
    SaveData();
  }
  return list;
}

const std::vector<int>& PlayerLocalData::ModifTaskRewardGetCount(int rewardId) {
  // Only -1 reads, since 0 is the id of the first reward stage. Ids are appended without a
  // duplicate check.
  if (rewardId != -1) {
    D().TaskRewardGetCount.push_back(rewardId);
    SaveData();
  }
  return D().TaskRewardGetCount;
}

// PullData assigns into the same object, so this reference stays valid and follows later changes.
const PlayerData& PlayerLocalData::Record() {
  return D();
}
bool PlayerLocalData::Loaded() {
  return S().store != nullptr;
}

std::string PlayerLocalData::DumpRecord() {
  return D().ToJson();
}

}  // namespace vireon
