/*
 * Maps a download job's state to a string literal, which callers need not free.
 */
#include "game/net/DownloadMacState.h"

namespace vireon {

const char* DownloadMacStateName(DownloadMacState s) {
  switch (s) {
    case DownloadMacState::None:
      return "None";
    case DownloadMacState::ResetSize:
      return "ResetSize";
    case DownloadMacState::Download:
      return "Download";
    case DownloadMacState::Md5:
      return "Md5";
    case DownloadMacState::Complete:
      return "Complete";
    case DownloadMacState::Error:
      return "Error";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

}  // namespace vireon
