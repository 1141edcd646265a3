#pragma once
// One file to download, filled by the caller. The download manager keeps a reference to it
// (never a copy) and reports through its callbacks on the owner thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vireon {

struct DownloadUnit;

/// (unit, error text). Several handlers can be chained inside one function object.
using DonwloadErrorCallBack = std::function<void(DownloadUnit& unit, const std::string& message)>;
/// (unit, bytes present, bytes expected).
using DonwloadProgressCallBack =
    std::function<void(DownloadUnit& unit, int32_t current, int32_t total)>;
/// (unit) once the final file is in place and verified.
using DonwloadCompleteCallBack = std::function<void(DownloadUnit& unit)>;

struct DownloadUnit {
  std::string name;      ///< label for log lines
  std::string downUrl;   ///< absolute URL fetched with GET
  std::string savePath;  ///< final file; the transfer writes savePath + ".temp"
  int32_t size = 0;      ///< expected length in bytes; <= 0: unknown, filled by a size request
  std::string md5;       ///< expected MD5 as 32 lowercase hex digits; empty skips the check
  /// Longest one attempt may take, ms (size request and transfer each): a server that drips
  /// a byte at a time is cut off here. The next attempt resumes from the temporary file.
  /// Blocking callers (the boot's version file) set it much shorter.
  int32_t deadlineMs = 120000;
  /// Most bytes the file may have: a body or a declared length past it is an error and leaves
  /// no file (an endless or oversized answer never fills the disk).
  int64_t maxBytes = kDefaultMaxBytes;
  static constexpr int64_t kDefaultMaxBytes = int64_t(64) << 20;
  /// Cancellation mark: a queued job is dropped, a running or finished one loses its callbacks.
  /// Atomic because callers set it from their own thread while the workers read it.
  std::atomic<bool> isDelete = false;
  DonwloadErrorCallBack errorFun;
  DonwloadProgressCallBack progressFun;
  DonwloadCompleteCallBack completeFun;
};

}  // namespace vireon
