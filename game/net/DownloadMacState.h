#pragma once
#include <cstdint>

namespace vireon {

/// State of one download job; the names appear in log lines.
enum class DownloadMacState : int32_t {
  None = 0,
  ResetSize = 1,
  Download = 2,
  Md5 = 3,
  Complete = 4,
  Error = 5,
};

/// "None", "ResetSize", "Download", "Md5", "Complete" or "Error".
const char* DownloadMacStateName(DownloadMacState s);

}  // namespace vireon
