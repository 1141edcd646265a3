/*
 * Brings a loaded record back into usable bounds, field by field and in place, collecting log
 * lines only for what changed. Single numbers and the values in lists are moved to the nearest end
 * of their range, while ids and song keys that cannot be used are removed. One upper limit for
 * stored times is worked out first and shared by all the time fields. The order matters where one
 * field is checked against another: the owned skins are cleaned before the skin in use is looked
 * up among them.
 */
#include "game/progress/RecordRanges.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include <fmt/format.h>

#include "game/core/GameConfig.h"
#include "game/core/TimeUtil.h"

namespace vireon {
namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr size_t kSignDays = 7;

// Both bounds have the field's own type, which is why the time fields pass int64_t{0}. The line is
// built before v is overwritten, so it can name the old value and the new one.
template <class Int>
void Hold(std::vector<std::string>& lines, const char* name, Int& v, Int lo, Int hi) {
  const Int held = std::clamp(v, lo, hi);
  if (held == v) return;
  lines.push_back(fmt::format("{} {} out of range [{}, {}], held at {}", name, v, lo, hi, held));
  v = held;
}

// Gives one line for the whole list with a count, however many entries moved. The length is left
// alone, so a short list stays short and readers must still check an index against its size.
template <class Int>
void HoldEach(std::vector<std::string>& lines, const char* name, std::vector<Int>& list, Int lo,
              Int hi) {
  int changed = 0;
  for (Int& v : list)
    if (v < lo || v > hi) {
      v = std::clamp(v, lo, hi);
      ++changed;
    }
  if (changed > 0)
    lines.push_back(fmt::format("{}: {} entries out of range [{}, {}], held at the nearest end",
                                name, changed, lo, hi));
}

// Ids that name nothing (or name something twice) are dropped; the order of the rest is kept.
void KeepIds(std::vector<std::string>& lines, const char* name, std::vector<int>& list, int count) {
  std::vector<int> kept;
  // The first of several equal ids is the one kept. With a count of 5, {0, 3, 3, 7} becomes {0, 3}
  // and the line says 2 of 4 were dropped.
  for (int id : list)
    if (id >= 0 && id < count && std::find(kept.begin(), kept.end(), id) == kept.end())
      kept.push_back(id);
  if (kept.size() == list.size()) return;
  lines.push_back(fmt::format("{}: dropped {} of {} ids (not in 0..{} or repeated)", name,
                              list.size() - kept.size(), list.size(), count - 1));
  list = std::move(kept);
}

// Only lowercase digits pass, so a key with an uppercase A to F is dropped with its best.
bool IsMd5Hex(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Keys that are no song digest are dropped; every slot is held in its range.
void HoldSongBests(std::vector<std::string>& lines, std::map<std::string, SongBest>& bests) {
  int dropped = 0, held = 0;
  for (auto it = bests.begin(); it != bests.end();) {
    if (!IsMd5Hex(it->first)) {
      // erase returns the entry after the removed one, so this branch must skip the ++it at the
      // end of the loop.
      it = bests.erase(it);
      ++dropped;
      continue;
    }
    for (int& r : it->second.rate)
      if (r != std::clamp(r, 0, 100)) r = std::clamp(r, 0, 100), ++held;
    for (int& c : it->second.crown)
      if (c != std::clamp(c, 0, 3)) c = std::clamp(c, 0, 3), ++held;
    ++it;
  }
  if (dropped > 0)
    lines.push_back(fmt::format("SongBests: dropped {} keys that are no song digest", dropped));
  if (held > 0)
    lines.push_back(
        fmt::format("SongBests: {} values out of range, held at the nearest end", held));
}

}  // namespace

// A mark of 1,000 ms allows times up to 86,401,000, or kMaxTime if that is smaller.
int64_t RecordRanges::LatestTime(int64_t furthest) {
  return std::min(PlayerData::kMaxTime, TimeUtil::AddSat(furthest, kDayMs));
}

std::vector<std::string> RecordRanges::Clamp(PlayerData& d, int64_t furthest) {
  std::vector<std::string> lines;
  const int levels = GameConfig::LevelCount();
  const int skins = static_cast<int>(GameConfig::Skins.size());
  const int64_t latest = LatestTime(furthest);
  // Needs at least one level: with none the upper bound would be -1, below the lower one, which
  // std::clamp does not allow.
  Hold(lines, "CurrentLevel", d.CurrentLevel, 0, levels - 1);
  KeepIds(lines, "UnlockLevel", d.UnlockLevel, levels);
  Hold(lines, "Diamond", d.Diamond, 0, PlayerData::kMaxDiamond);
  Hold(lines, "Heart", d.Heart, 0, PlayerData::kMaxHeart);
  // For the counts that run to kIntMax only a negative value can be out of range.
  Hold(lines, "Revive", d.Revive, 0, kIntMax);
  Hold(lines, "Power", d.Power, 0, PlayerData::kMaxPower);
  Hold(lines, "ReducePowerTime", d.ReducePowerTime, int64_t{0}, latest);
  KeepIds(lines, "OwnSkins", d.OwnSkins, skins);
  if (d.UseSkin != 0 &&
      std::find(d.OwnSkins.begin(), d.OwnSkins.end(), d.UseSkin) == d.OwnSkins.end()) {
    // A skin not owned would be a skin for nothing: the plain one is always there.
    lines.push_back(fmt::format("UseSkin {} is not an owned skin, held at 0", d.UseSkin));
    d.UseSkin = 0;
  }
  Hold(lines, "FreeDialTime", d.FreeDialTime, int64_t{0}, latest);
  Hold(lines, "VideoSpinCount", d.VideoSpinCount, 0, 5);
  HoldEach(lines, "LevelRate", d.LevelRate, 0, 100);
  HoldEach(lines, "LevelCrown", d.LevelCrown, 0, 3);
  // The surplus is cut first, so the range check below looks only at entries that stay. Nine
  // sign-ins become the first seven.
  if (d.SignRate.size() > kSignDays) {
    lines.push_back(fmt::format("SignRate: {} sign-ins in a cycle of {}, kept the first {}",
                                d.SignRate.size(), kSignDays, kSignDays));
    d.SignRate.resize(kSignDays);
  }
  HoldEach(lines, "SignRate", d.SignRate, int64_t{0}, latest);
  Hold(lines, "InfinitePowerTime", d.InfinitePowerTime, int64_t{0}, latest);
  Hold(lines, "CollectCrown", d.CollectCrown, 0, kIntMax);
  Hold(lines, "CollectDiamond", d.CollectDiamond, 0, kIntMax);
  Hold(lines, "ReviveCount", d.ReviveCount, 0, kIntMax);
  Hold(lines, "WatchVideoCount", d.WatchVideoCount, 0, kIntMax);
  HoldEach(lines, "TaskScoreGetCount", d.TaskScoreGetCount, 0, kIntMax);
  Hold(lines, "TaskScoreCount", d.TaskScoreCount, 0, kIntMax);
  HoldEach(lines, "TaskRewardGetCount", d.TaskRewardGetCount, 0, kIntMax);
  Hold(lines, "LastRateTime", d.LastRateTime, int64_t{0}, latest);
  Hold(lines, "DailyGemsCount", d.DailyGemsCount, 0, kIntMax);
  Hold(lines, "LastDailyGemsTime", d.LastDailyGemsTime, int64_t{0}, latest);
  Hold(lines, "DailyPowerCount", d.DailyPowerCount, 0, kIntMax);
  Hold(lines, "LastDailyPowerTime", d.LastDailyPowerTime, int64_t{0}, latest);
  HoldEach(lines, "CloudSkinCollectCrown", d.CloudSkinCollectCrown, 0, kIntMax);
  HoldSongBests(lines, d.SongBests);
  return lines;
}

}  // namespace vireon
