// The player record and the preferences store it lives in: any bytes as the record's JSON and
// as a preferences file merged in; what is read must write back as valid JSON, and once held
// within its ranges it stays there (a second pass changes nothing).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/progress/PlayerData.h"
#include "game/progress/RecordRanges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::SetConsole(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vireon::PlayerData::ReadReport report;
  const vireon::PlayerData record = vireon::PlayerData::FromJson(text, &report);
  // A record read back from its own text is the same record.
  const std::string again = record.ToJson();
  if (vireon::PlayerData::FromJson(again).ToJson() != again) __builtin_trap();
  // Held against its own mark, as a start does: every value usable, and a second pass silent.
  vireon::PlayerData held = record;
  const int64_t mark = held.FurthestTime < 0 ? 0
                       : held.FurthestTime > vireon::PlayerData::kMaxTime
                           ? vireon::PlayerData::kMaxTime
                           : held.FurthestTime;
  (void)vireon::RecordRanges::Clamp(held, mark);
  if (!vireon::RecordRanges::Clamp(held, mark).empty()) __builtin_trap();
  if (held.Diamond < 0 || held.Power < 0 || held.Heart < 0) __builtin_trap();
  eng::PrefsStore prefs;
  prefs.Merge(text, "fuzz");
  (void)prefs.ToJson();
  return 0;
}
