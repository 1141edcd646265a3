#pragma once
// Analytics on the desktop: every event is appended as one JSON line to a file in the data
// folder; when a collector URL is set, a worker thread POSTs the lines not yet acknowledged
// in batches. What the collector acknowledged is remembered as a byte offset in a small state
// file, so lines wait on disk while the collector is unreachable (across runs too) and are
// sent later; each line carries an id the collector uses to drop a batch it already has (the
// answer to an acknowledged POST can still be lost). Thread-safe.
//
// Answers, per batch:
//   2xx                      acknowledged; ids listed in the body's "rejected" array move to
//                            the rejected file (`{"rejected":["id",...]}`, every other field
//                            ignored, a body that is not JSON is a plain acknowledgement)
//   no answer, 408, 429      retried with a doubling wait, as often as it takes
//   413                      the batch is split in halves; a single line too large is rejected
//   any other status         kept and retried with the same wait (3xx included: a POST never
//                            follows a redirect), counted; 5xx count the same way
// After `refusedAttempts` counted answers the batch moves to the rejected file, unless a 5xx
// was among them and it has several lines: then it is halved (until the halves are past,
// batches stay that size), so a line the store cannot parse goes alone.
// Nothing is deleted: a rejected line is appended to `rejectedFile` before it is
// acknowledged. Once every line is acknowledged the file is emptied (compacted).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/AnalyticsService.h"

namespace eng {

struct AnalyticsSenderSettings {
  std::filesystem::path file;          ///< the JSON lines file ("analytics.jsonl")
  std::filesystem::path stateFile;     ///< acknowledged byte offset of `file`
  std::filesystem::path rejectedFile;  ///< lines the collector will never take; empty:
                                       ///< "analytics.rejected.jsonl" beside `file`
  std::string collectorUrl;            ///< POST target; empty: the file only
  size_t batchLines = 500;             ///< most lines per POST
  size_t batchBytes = 512u << 10;      ///< most bytes per POST (one longer line goes alone)
  int flushDelayMs = 1000;  ///< wait after the first new line before a POST (not in a backlog)
  int retryMs = 2000;       ///< first wait after a failed POST (doubles up to maxRetryMs)
  int maxRetryMs = 60000;   ///< longest wait between two tries
  int refusedAttempts = 8;  ///< refusals or 5xx of one batch before it is rejected (or halved)
  int timeoutMs = 10000;    ///< cap on one POST
};

class AnalyticsSender : public AnalyticsService {
 public:
  /// Cuts a partial last line left by a crash or a short write, then starts the worker.
  explicit AnalyticsSender(AnalyticsSenderSettings settings);
  /// Stops the worker (a running POST is cancelled); unsent lines stay on disk.
  ~AnalyticsSender() override;

  void Init(const std::string& appName, bool isDebug) override;
  void Send(const std::string& jsonLine) override;

  /// Sends what is waiting now instead of after the flush delay or a retry wait.
  void Flush();
  /// Waits until every line written so far is acknowledged (true) or `ms` pass (false).
  bool WaitSent(int ms);
  /// Byte offset of `file` acknowledged by the collector (0 again after a compaction).
  int64_t acknowledged() const;
  /// Bytes of `file` not acknowledged yet.
  int64_t unsent() const;
  /// POSTs answered with success / failed, lines moved to the rejected file, compactions.
  int batchesSent() const { return batchesSent_; }
  int batchesFailed() const { return batchesFailed_; }
  int linesRejected() const { return linesRejected_; }
  int compactions() const { return compactions_; }
  const AnalyticsSenderSettings& settings() const { return settings_; }

 private:
  enum class Outcome { Sent, Retry, Split, Refused };
  void Loop();
  Outcome SendOnce();  // worker: one batch
  bool Reject(const std::string& lines, const char* why);
  void Acknowledge(int64_t next);                                       // worker only
  void SaveState(int64_t acked, int refusals, int serverErrors) const;  // worker only

  AnalyticsSenderSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int64_t acked_ = 0;     // guarded by mutex_
  int64_t written_ = 0;   // size of the file after our last append; guarded by mutex_
  int refusals_ = 0;      // refusals and 5xx of the batch at acked_; guarded by mutex_
  int serverErrors_ = 0;  // the 5xx among them; guarded by mutex_
  bool flushNow_ = false;
  size_t lineLimit_ = 0;   // worker: batch lines after a 413
  size_t splitLimit_ = 0;  // worker: batch lines while a batch that got 5xx is halved
  int64_t splitEnd_ = 0;   // worker: where that batch ended
  std::atomic<bool> stop_{false};
  std::atomic<int> batchesSent_{0}, batchesFailed_{0}, linesRejected_{0}, compactions_{0};
  std::thread thread_;
};

}  // namespace eng
