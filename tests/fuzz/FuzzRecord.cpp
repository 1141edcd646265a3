// The player record and the preferences store it lives in: any bytes as the record's JSON and
// as a preferences file merged in; what is read must write back as valid JSON.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "game/progress/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::SetConsole(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vireon::PlayerData::ReadReport report;
  const vireon::PlayerData record = vireon::PlayerData::FromJson(text, &report);
  // A record read back from its own text is the same record.
  const std::string again = record.ToJson();
  if (vireon::PlayerData::FromJson(again).ToJson() != again) __builtin_trap();
  eng::PrefsStore prefs;
  prefs.Merge(text, "fuzz");
  (void)prefs.ToJson();
  return 0;
}
