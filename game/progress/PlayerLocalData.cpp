/*
 * Owns the single player record in memory and is the way it gets changed and saved. PullData must
 * run first: it takes the store, reads the record, repairs it and writes it back. After that most
 * setters apply their own rule to one field and call SaveData, which stores the record and then
 * posts Refresh. While a transaction is open the saves are only noted, and the outermost
 * EndTransaction makes one store and one round of posts for them all. All of this shares one State
 * object, which has no locking.
 */
#include "game/progress/PlayerLocalData.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/progress/RecordRanges.h"

namespace vireon {
namespace {

// Everything the functions below share. The two pending flags have meaning only while transactions
// is above zero.
struct State {
  PlayerData data;
  eng::PrefsStore* store = nullptr;
  int transactions = 0;      // open RecordTransaction scopes
  bool savePending = false;  // a change waits for the transaction's commit
  bool skinPending = false;  // ... and it changed the skin in use
  PlayerLocalData::SaveHook hook;
  int64_t saves = 0;   // durable saves of the record this run
  std::string stored;  // the text the last successful save wrote
};

// Built on first use, so it is ready even for a call made during static initialization.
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

// Grows with zeros and never shortens, so entries beyond the wanted size are kept.
void PadTo(std::vector<int>& list, size_t size) {
  if (list.size() < size) list.resize(size, 0);
}

// Keeps an unreadable stored text under the first free backup key, so no later save can
// overwrite the only copy of it.
std::string KeepBackup(eng::PrefsStore& store, const std::string& text) {
  // Numbers are tried from 1 upward: with 1 and 2 taken, the text goes under 3. Earlier backups
  // are thus never replaced. The entry is only set here; the save that ends PullData writes it
  // out.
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

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// What a field can hold: the currencies have their caps, counts never go below zero.
std::pair<int, int> RangeOf(int PlayerData::*field) {
  // CurrentLevel alone may go below zero; a count without a cap of its own falls through to the
  // last line.
  if (field == &PlayerData::Diamond) return {0, PlayerData::kMaxDiamond};
  if (field == &PlayerData::Heart) return {0, PlayerData::kMaxHeart};
  if (field == &PlayerData::Power) return {0, PlayerData::kMaxPower};
  if (field == &PlayerData::CurrentLevel) return {kIntMin, kIntMax};
  return {0, kIntMax};
}

// Adds within the field's range and returns what is held afterwards. Power at 9998 plus 5 becomes
// 9999 and is saved; another 5 leaves 9999 and does nothing more.
int AddDelta(int PlayerData::*field, int delta) {
  const auto [lo, hi] = RangeOf(field);
  const int held = PlayerLocalData::AddHeld(D().*field, delta, lo, hi);
  // A delta held at the end of the range changes nothing and saves nothing.
  if (held != D().*field) {
    D().*field = held;
    PlayerLocalData::SaveData();
  }
  return D().*field;
}

// For counts that only rise; zero and negative deltas return the held value without a save.
int AddPositive(int PlayerData::*field, int delta) {
  if (delta > 0) return AddDelta(field, delta);
  return D().*field;
}

// Zero and negative times are ignored, so a time cannot be cleared through here. An unchanged time
// still goes through SaveData and posts Refresh.
int64_t SetTime(int64_t PlayerData::*field, int64_t time) {
  if (time > 0) {
    D().*field = time;
    PlayerLocalData::SaveData();
  }
  return D().*field;
}

// One way only: once true, the flag stays true whatever value is passed.
bool RaiseFlag(bool PlayerData::*flag, bool value) {
  if (!(D().*flag) && value) {
    D().*flag = true;
    PlayerLocalData::SaveData();
  }
  return D().*flag;
}

// Unlike RaiseFlag this works in both directions, and setting the value already held saves
// nothing.
bool SetSwitch(bool PlayerData::*flag, bool value) {
  if (D().*flag != value) {
    D().*flag = value;
    PlayerLocalData::SaveData();
  }
  return D().*flag;
}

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
  S().store = &store;
  // Forgets the text of an earlier load, so the save at the end cannot be skipped as unchanged and
  // also carries any backup entry to disk.
  S().stored.clear();
  const std::string text = store.GetString(RecordKey());
  // The type is tested before the text, so a number is neither parsed as JSON nor taken for a
  // missing record.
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
    // Fields that could be read are kept even when others are missing or invalid; only a text that
    // is no JSON object costs the whole record.
    D() = PlayerData::FromJson(text, &report);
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
      PadTo(D().LevelCrown, GameConfig::LevelCount());
      // Readers index all four task positions.
      PadTo(D().TaskScoreGetCount, 4);
    }
  }
  // The clock has to run before the save, because Store reads the furthest time from it, and the
  // clamping done here must be part of what is saved.
  StartTrustedClock();
  SaveData();
}

// Starts the clock from the stored mark, then clamps the rest of the record. The order matters:
// the mark is brought into range before the clock receives it, and RecordRanges::Clamp needs the
// furthest time the clock reports back.
void PlayerLocalData::StartTrustedClock() {
  PlayerData& d = D();
  const int64_t mark = std::clamp<int64_t>(d.FurthestTime, 0, PlayerData::kMaxTime);
  if (mark != d.FurthestTime)
    eng::log::Warn("player record: FurthestTime {} out of range [0, {}], held at {}",
                   d.FurthestTime, PlayerData::kMaxTime, mark);
  TimeUtil::StartClock(mark);
  d.FurthestTime = TimeUtil::FurthestSeen();
  for (const std::string& line : RecordRanges::Clamp(d, d.FurthestTime))
    eng::log::Warn("player record: {}", line);
}

// Writes the record without posting anything; SaveData, EndTransaction and ModifUseSkin add the
// posts. The hook runs around a real write only, so a skipped one does not reach it.
void PlayerLocalData::Store() {
  eng::PrefsStore* store = S().store;
  if (!store) {
    eng::log::Error("player record: changed before it was loaded; not saved");
    return;
  }
  // The mark goes with every save, so a restart judges the clock from where this run left it.
  D().FurthestTime =
      std::min(std::max(D().FurthestTime, TimeUtil::FurthestSeen()), PlayerData::kMaxTime);
  // Both the remembered text and the store's present one must match for the write to be skipped.
  // After a failed save the remembered text is still the older one, so the next call with the same
  // record tries again.
  std::string text = D().ToJson();
  // The same text is already on disk: another fsync would keep nothing more.
  if (text == S().stored && store->GetString(RecordKey()) == text) return;
  if (S().hook) S().hook(false);
  store->SetString(RecordKey(), text);
  if (store->Save())
    S().stored = std::move(text);
  else
    eng::log::Error("player record: the preferences store could not be saved");
  ++S().saves;
  if (S().hook) S().hook(true);
}

// Refresh is posted even when Store found nothing new to write, so listeners hear of every call
// made outside a transaction.
void PlayerLocalData::SaveData() {
  if (S().transactions > 0) {
    S().savePending = true;
    return;
  }
  // Stored before the post: a failing listener must not cost the player the change.
  Store();
  EventManager<DataEvent>::PostNotification(DataEvent::Refresh, nullptr);
}

// Adds without signed overflow: 2147483640 plus 100 becomes the int maximum first and is then
// clamped to hi, so Diamond would end at 999999999. Overflow needs a nonzero delta, so its sign
// tells the direction.
int PlayerLocalData::AddHeld(int value, int delta, int lo, int hi) {
  int out = 0;
  if (__builtin_add_overflow(value, delta, &out)) out = delta > 0 ? kIntMax : kIntMin;
  return std::clamp(out, lo, hi);
}

// Scopes nest by count; each call needs one EndTransaction, or later changes stay unsaved.
void PlayerLocalData::BeginTransaction() {
  ++S().transactions;
}

// Closes one scope. Without commit the record goes back to restore, if given. Only the outermost
// call stores and posts, and its own commit decides for the changes still pending.
void PlayerLocalData::EndTransaction(bool commit, const PlayerData* restore) {
  State& s = S();
  if (s.transactions <= 0) return;
  // Done at every depth, so an inner scope can undo its part while the outer one carries on.
  if (!commit && restore) s.data = *restore;
  if (--s.transactions > 0) return;  // an inner scope joins the outer one
  const bool save = s.savePending && commit;
  const bool skin = s.skinPending && commit;
  // Cleared before the store and the posts, so a listener that opens a new transaction starts with
  // no leftovers.
  s.savePending = s.skinPending = false;
  if (!save) return;
  Store();
  if (skin) EventManager<DataEvent>::PostNotification(DataEvent::RefreshSkin, nullptr);
  EventManager<DataEvent>::PostNotification(DataEvent::Refresh, nullptr);
}

bool PlayerLocalData::InTransaction() {
  return S().transactions > 0;
}

int64_t PlayerLocalData::SaveCount() {
  return S().saves;
}

// An empty hook switches the calls off, as Store tests it before each use.
void PlayerLocalData::SetSaveHook(SaveHook hook) {
  S().hook = std::move(hook);
}

int PlayerLocalData::ModifCurrentLevel(int delta) {
  return AddDelta(&PlayerData::CurrentLevel, delta);
}

// Takes the id unchecked and saves each time, unlike ModifCurrentLevel, which adds a delta.
int PlayerLocalData::SetCurrentLevel(int levelId) {
  D().CurrentLevel = levelId;
  SaveData();
  return D().CurrentLevel;
}

// Adds an id once. The returned reference is to the live list, so it also shows later changes.
const std::vector<int>& PlayerLocalData::ModifUnlockLevel(int levelId) {
  auto& list = D().UnlockLevel;
  if (std::find(list.begin(), list.end(), levelId) == list.end()) {
    list.push_back(levelId);
    SaveData();
  }
  return list;
}

// A negative delta spends, but the result stops at 0: holding 30, a delta of -50 leaves 0. Callers
// have to compare the balance beforehand, since the return value does not tell that it fell short.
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

// Negative ids and skins already owned change nothing.
const std::vector<int>& PlayerLocalData::ModifOwnSkins(int skinId) {
  auto& list = D().OwnSkins;
  if (skinId >= 0 && std::find(list.begin(), list.end(), skinId) == list.end()) {
    list.push_back(skinId);
    SaveData();
  }
  return list;
}

// Sets the skin without looking at OwnSkins, and posts even if it was already in use. RefreshSkin
// goes out before Refresh, the order EndTransaction keeps too.
int PlayerLocalData::ModifUseSkin(int skinId) {
  if (skinId >= 0) {
    D().UseSkin = skinId;
    if (S().transactions > 0) {
      S().savePending = S().skinPending = true;
      return D().UseSkin;
    }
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

// Writes the zero directly, because SetTime ignores it. There is no save or post here; the zero
// goes out with the next save.
void PlayerLocalData::ResetFreeDialTime() {
  D().FreeDialTime = 0;
}

// This flag and the three after it can only be raised; passing false just returns the current
// state.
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

// The reverse of RaiseFlag: it starts true and can only be lowered. ModifNewPlayer follows the
// same rule.
bool PlayerLocalData::ModifFirstWeekSign(bool value) {
  if (D().FirstWeekSign && !value) {
    D().FirstWeekSign = false;
    SaveData();
  }
  return D().FirstWeekSign;
}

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

// The limit is tested before adding: 4 plus 1 gives 5, and from then on every delta is ignored,
// negative ones too, until ResetVideoSpinCount.
int PlayerLocalData::ModifVideoSpinCount(int delta) {
  if (delta != 0 && D().VideoSpinCount <= 4) {
    D().VideoSpinCount = AddHeld(D().VideoSpinCount, delta, 0, kIntMax);
    SaveData();
  }
  return D().VideoSpinCount;
}

int PlayerLocalData::ResetVideoSpinCount() {
  return ResetCount(&PlayerData::VideoSpinCount);
}

// Never lowers the count; going back to 0 takes ResetDailyPowerCount. The gems pair works alike.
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

// Sets the start only when none is set, so a call during a running period does not move it. With
// 5000 held, passing 9000 returns 5000.
int64_t PlayerLocalData::ModifReducePowerTime(int64_t time) {
  if (time > 0 && D().ReducePowerTime == 0) {
    D().ReducePowerTime = time;
    SaveData();
  }
  return D().ReducePowerTime;
}

// Overwrites whatever is held, without a check. Passing 0 clears the period, after which
// ModifReducePowerTime can set a new start.
int64_t PlayerLocalData::ResetReducePowerTime(int64_t time) {
  D().ReducePowerTime = time;
  SaveData();
  return D().ReducePowerTime;
}

// Appends without looking for duplicates, so calling twice with one time records two sign-ins.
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

// Keeps the best percentage per level, at most 100. Three entries and level 5 at 40 give six
// entries with 40 in the last. If the result is no better, any padding stays in memory until
// another save.
const std::vector<int>& PlayerLocalData::ModifLevelRate(int levelId, int percent) {
  auto& list = D().LevelRate;
  if (levelId < 0) return list;  // no index to pad to
  PadTo(list, static_cast<size_t>(levelId) + 1);
  if (list[levelId] < percent) {
    list[levelId] = std::min(percent, 100);
    SaveData();
  }
  return list;
}

// The same rule as for the rate, but without an upper limit on the crowns.
const std::vector<int>& PlayerLocalData::ModifLevelCrown(int levelId, int crowns) {
  auto& list = D().LevelCrown;
  if (levelId >= 0 && crowns >= 0) {
    PadTo(list, static_cast<size_t>(levelId) + 1);
    if (list[levelId] < crowns) {
      list[levelId] = crowns;
      SaveData();
    }
  }
  return list;
}

// Returns a copy and looks up with find, so asking about an unknown song yields zeros and adds no
// entry to the record.
SongBest PlayerLocalData::SongBestOf(const std::string& digest) {
  const auto& bests = D().SongBests;
  auto it = bests.find(digest);
  return it == bests.end() ? SongBest{} : it->second;
}

// Raises rate and crowns separately: 80 % with 1 crown, followed by a run of 70 % with 3, gives 80
// % with 3. An empty digest or a difficulty outside 0 to 2 stores nothing.
SongBest PlayerLocalData::ModifSongBest(const std::string& digest, int difficulty, int percent,
                                        int crowns) {
  if (digest.empty() || difficulty < 0 || difficulty > 2) return SongBestOf(digest);
  SongBest now = SongBestOf(digest);
  const auto d = static_cast<size_t>(difficulty);
  const int rate = std::clamp(percent, 0, 100), crown = std::clamp(crowns, 0, 3);
  if (rate <= now.rate[d] && crown <= now.crown[d]) return now;
  now.rate[d] = std::max(now.rate[d], rate);
  now.crown[d] = std::max(now.crown[d], crown);
  D().SongBests[digest] = now;
  SaveData();
  return now;
}

// The first positive value in a slot stays; later ones are ignored. Slot 7 is level 2, n 1.
const std::vector<int>& PlayerLocalData::ModifCloudSkinCollectCrown(int slot, int value) {
  auto& list = D().CloudSkinCollectCrown;
  if (slot < 0) return list;
  PadTo(list, static_cast<size_t>(slot) + 1);
  if (value > 0 && list[slot] == 0) {
    list[slot] = value;
    SaveData();
  }
  return list;
}

// A position outside the list is ignored and not padded to; PullData has already brought the list
// to at least four entries.
const std::vector<int>& PlayerLocalData::ModifTaskScoreGetCount(int taskPosition) {
  auto& list = D().TaskScoreGetCount;
  if (taskPosition >= 0 && static_cast<size_t>(taskPosition) < list.size()) {
    list[taskPosition] = AddHeld(list[taskPosition], 1, 0, kIntMax);
    SaveData();
  }
  return list;
}

// The value -1 is refused; any other id is appended, even if the list already has it.
const std::vector<int>& PlayerLocalData::ModifTaskRewardGetCount(int rewardId) {
  if (rewardId != -1) {
    D().TaskRewardGetCount.push_back(rewardId);
    SaveData();
  }
  return D().TaskRewardGetCount;
}

// Read access to the live record, which includes changes of an open transaction not yet stored.
const PlayerData& PlayerLocalData::Record() {
  return D();
}
// The store pointer doubles as the mark: it is null until PullData sets it.
bool PlayerLocalData::Loaded() {
  return S().store != nullptr;
}

std::string PlayerLocalData::DumpRecord() {
  return D().ToJson();
}

}  // namespace vireon
