// The task tables (GameData/TaskData and GameData/TaskRewardData): any bytes through both
// parsers.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/io/Log.h"
#include "game/progress/DataManager.h"

// Each input goes to both parsers, so one corpus serves the two table formats. Their results are
// dropped, because the target looks for crashes and sanitizer reports, not for particular rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::SetConsole(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<vireon::TaskData> tasks;
  std::vector<vireon::TaskRewardData> rewards;
  (void)vireon::DataManager::ParseTaskData(text, tasks);
  (void)vireon::DataManager::ParseTaskRewardData(text, rewards);
  return 0;
}
