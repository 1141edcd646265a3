/*
 * Converts the player record to and from its saved JSON text. One table pairs each key with a
 * pointer to its member, and ToJson, FromJson and Keys all walk it, so the three share the same
 * keys and order. Reading starts from a new player's record and replaces a member only when its
 * stored value passes the reader chosen by the member's type. A value that fails leaves the
 * default in place and its key goes into the report.
 */
#include "game/progress/PlayerData.h"

#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

namespace vireon {
namespace {

using Member = std::variant<int PlayerData::*, int64_t PlayerData::*, bool PlayerData::*,
                            std::vector<int> PlayerData::*, std::vector<int64_t> PlayerData::*,
                            std::map<std::string, SongBest> PlayerData::*>;

// One row of the table. The variant holds which member it is and of which type, so std::visit can
// pick the matching ReadValue or ToValue overload at compile time; a member of a new type needs a
// new alternative in Member and a reader for it.
struct Field {
  const char* key;
  Member member;
};

// The key is the member's own name turned into text, so renaming a member also changes the saved
// key, and records already stored would then report it as missing.
#define VIREON_FIELD(name)   \
  Field {                    \
#name, &PlayerData::name \
  }
// The saved format: key names and their order.
const Field kFields[] = {
    VIREON_FIELD(CurrentLevel),
    VIREON_FIELD(UnlockLevel),
    VIREON_FIELD(Diamond),
    VIREON_FIELD(Heart),
    VIREON_FIELD(Revive),
    VIREON_FIELD(Power),
    VIREON_FIELD(ReducePowerTime),
    VIREON_FIELD(OwnSkins),
    VIREON_FIELD(UseSkin),
    VIREON_FIELD(FreeDialTime),
    VIREON_FIELD(DialUnlockMap),
    VIREON_FIELD(VideoSpinCount),
    VIREON_FIELD(LevelRate),
    VIREON_FIELD(LevelCrown),
    VIREON_FIELD(IsProtocol),
    VIREON_FIELD(IsProtocolNew),
    VIREON_FIELD(SignRate),
    VIREON_FIELD(FirstWeekSign),
    VIREON_FIELD(InfinitePowerTime),
    VIREON_FIELD(CollectCrown),
    VIREON_FIELD(CollectDiamond),
    VIREON_FIELD(ReviveCount),
    VIREON_FIELD(WatchVideoCount),
    VIREON_FIELD(TaskScoreGetCount),
    VIREON_FIELD(TaskScoreCount),
    VIREON_FIELD(TaskRewardGetCount),
    VIREON_FIELD(LastRateTime),
    VIREON_FIELD(IsRate),
    VIREON_FIELD(OpenBGM),
    VIREON_FIELD(OpenSound),
    VIREON_FIELD(DailyGemsCount),
    VIREON_FIELD(LastDailyGemsTime),
    VIREON_FIELD(DailyPowerCount),
    VIREON_FIELD(LastDailyPowerTime),
    VIREON_FIELD(CloudSkinCollectCrown),
    VIREON_FIELD(newPlayer),
    VIREON_FIELD(FurthestTime),
    VIREON_FIELD(SongBests),
};
#undef VIREON_FIELD

template <class Int>
bool ReadInt(const nlohmann::json& v, Int& out) {
  // Integers only, within the member's range: 3.5 or 1e12 for an int is not ours to round.
  if (v.is_number_unsigned()) {
    // Non-negative literals parse as unsigned and are compared as such, since a value above the
    // int64_t maximum would not survive the signed read below. For an int, 3000000000 exceeds
    // 2147483647 and is refused.
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  const auto i = v.get<int64_t>();
  if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) return false;
  out = static_cast<Int>(i);
  return true;
}

template <class Int>
bool ReadIntList(const nlohmann::json& v, std::vector<Int>& out) {
  if (!v.is_array()) return false;
  // Filled aside and moved over at the end, so one bad element refuses the whole list and leaves
  // out as it was: [1, 2.5] changes nothing.
  std::vector<Int> list;
  list.reserve(v.size());
  for (const auto& e : v) {
    Int x{};
    if (!ReadInt(e, x)) return false;
    list.push_back(x);
  }
  out = std::move(list);
  return true;
}

bool ReadValue(const nlohmann::json& v, int& out) {
  return ReadInt(v, out);
}
bool ReadValue(const nlohmann::json& v, int64_t& out) {
  return ReadInt(v, out);
}
bool ReadValue(const nlohmann::json& v, std::vector<int>& out) {
  return ReadIntList(v, out);
}
bool ReadValue(const nlohmann::json& v, std::vector<int64_t>& out) {
  return ReadIntList(v, out);
}
bool ReadValue(const nlohmann::json& v, bool& out) {
  // Only true and false count; a stored 0 or 1 is reported as invalid.
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

// {"<md5>": {"rate": [e, n, h], "crown": [e, n, h]}}
bool ReadValue(const nlohmann::json& v, std::map<std::string, SongBest>& out) {
  if (!v.is_object()) return false;
  // As with the lists, one bad song refuses the whole map.
  std::map<std::string, SongBest> map;
  for (const auto& [key, entry] : v.items()) {
    if (!entry.is_object()) return false;
    SongBest best;
    for (auto [name, slots] : {std::pair{"rate", &best.rate}, std::pair{"crown", &best.crown}}) {
      auto it = entry.find(name);
      // An absent list keeps its three zeros.
      if (it == entry.end()) continue;
      std::vector<int> list;
      // A shorter list fills the first slots and the rest stay 0, so [90] reads as 90, 0, 0; four
      // or more elements are refused.
      if (!ReadIntList(*it, list) || list.size() > slots->size()) return false;
      std::copy(list.begin(), list.end(), slots->begin());
    }
    map[key] = best;
  }
  out = std::move(map);
  return true;
}

// Being no template, this overload wins over the generic one below for the song map; other member
// types go to JSON as they are.
nlohmann::ordered_json ToValue(const std::map<std::string, SongBest>& map) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, best] : map) out[key] = {{"rate", best.rate}, {"crown", best.crown}};
  return out;
}

template <class T>
const T& ToValue(const T& v) {
  return v;
}

const Field* FindField(std::string_view key) {
  for (const Field& f : kFields)
    if (key == f.key) return &f;
  return nullptr;
}

}  // namespace

std::vector<std::string_view> PlayerData::Keys() {
  std::vector<std::string_view> keys;
  for (const Field& f : kFields) keys.emplace_back(f.key);
  return keys;
}

std::string PlayerData::ToJson() const {
  nlohmann::ordered_json obj = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so equal records give equal text. PlayerLocalData::Store
  // relies on that to spot a save that changes nothing.
  for (const Field& f : kFields)
    std::visit([&](auto member) { obj[f.key] = ToValue(this->*member); }, f.member);
  return obj.dump();
}

PlayerData PlayerData::FromJson(std::string_view text, ReadReport* report) {
  ReadReport local;
  ReadReport& r = report ? *report : local;
  // Clears what a reused report held from an earlier read.
  r = {};
  PlayerData data;
  // The false turns parse exceptions off; broken text comes back as a discarded value, and the
  // untouched new-player record is returned with parsed still false.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return data;
  r.parsed = true;
  for (const Field& f : kFields) {
    auto it = doc.find(f.key);
    if (it == doc.end()) {
      r.missing.emplace_back(f.key);
      continue;
    }
    const bool ok = std::visit([&](auto member) { return ReadValue(*it, data.*member); }, f.member);
    if (!ok) r.invalid.emplace_back(f.key);
  }
  for (const auto& [key, value] : doc.items())
    if (!FindField(key)) r.unknown.push_back(key);
  return data;
}

}  // namespace vireon
