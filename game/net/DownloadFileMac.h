#pragma once
// One download job: size request, resuming transfer into savePath + ".temp", MD5 check.
// Knows nothing of queues or threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/net/DownloadMacState.h"
#include "game/net/DownloadUnit.h"

namespace vireon {

class DownloadFileMac {
 public:
  static constexpr int oneReadLen = 16384;       ///< bytes per network read
  static constexpr int Md5ReadLen = 16384;       ///< unused: Files::Md5HexOfFile picks its block
  static constexpr int ReadWriteTimeOut = 2000;  ///< ms, read/write time-out of the size request
  static constexpr int TimeOutWait = 5000;       ///< ms, request time-out and body read time-out

  /// `cancel`, when given, aborts a running transfer as soon as it is raised (shutdown).
  explicit DownloadFileMac(std::shared_ptr<DownloadUnit> unit,
                           const std::atomic<bool>* cancel = nullptr);

  /// One attempt. Throws when the final file vanishes before it can be hashed.
  void Run();
  /// True when the attempt count is 3, 10 or 100: the attempts whose failure is reported.
  bool IsNeedErrorCall() const;

  DownloadUnit& unit() const { return *_downUnit; }
  const std::shared_ptr<DownloadUnit>& unitPtr() const { return _downUnit; }
  DownloadMacState state() const { return _state; }
  int32_t tryCount() const { return _tryCount; }
  const std::string& error() const { return _error; }
  /// Moves the last error text out, leaving it empty.
  std::string TakeError();
  /// Bytes present so far and bytes expected; safe to read from another thread (display only).
  int32_t curSize() const { return _curSize.load(std::memory_order_relaxed); }
  int32_t allSize() const { return _allSize.load(std::memory_order_relaxed); }

  /// MD5 of a file as 32 lowercase hex digits (eng::Files::Md5HexOfFile). Throws when the file
  /// cannot be read.
  static std::string GetMD5HashFromFile(const std::string& path);

  // Retry bookkeeping of the queued mode, kept with the job and touched under its lock only.
  int64_t retryAtMs = 0;      ///< clock time (ms) before which the job is not run again
  int64_t lastReportMs = -1;  ///< clock time of the last failure reported, -1 for none

 private:
  /// The declared length (-1 when none), or -1 with the state Error when the request failed.
  int64_t GetWebFileSize();
  bool Download();
  bool CheckMd5();
  void ReplaceFinal(const std::string& tempPath) const;

  std::shared_ptr<DownloadUnit> _downUnit;
  const std::atomic<bool>* _cancel = nullptr;
  std::atomic<int32_t> _curSize{0};
  std::atomic<int32_t> _allSize{0};
  // MD5 of the final file, taken from its bytes as they were written (and a resumed prefix
  // read once); absent when the file was not written by this attempt, which then hashes it.
  std::optional<std::string> _writtenMd5;
  DownloadMacState _state = DownloadMacState::None;
  int32_t _tryCount = 0;
  std::string _error;
  bool _sizeKnown = false;  // the size request declared a length (0 included)
};

}  // namespace vireon
