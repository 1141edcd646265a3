#pragma once
// Analytics on the desktop: every event is appended as one JSON line to a file in the data
// folder; when a collector URL is set, a worker thread POSTs the lines not yet acknowledged
// in batches. What the collector acknowledged is remembered as a byte offset in a small state
// file, so lines wait on disk while the collector is unreachable (across runs too) and are
// sent later; each line carries an id the collector uses to drop a batch it already has (the
// answer to an acknowledged POST can still be lost). Thread-safe.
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
  std::filesystem::path file;       ///< the JSON lines file ("analytics.jsonl")
  std::filesystem::path stateFile;  ///< acknowledged byte offset of `file`
  std::string collectorUrl;         ///< POST target; empty: the file only
  size_t batchLines = 50;           ///< most lines per POST
  int flushDelayMs = 1000;          ///< wait after the first unsent line before a POST
  int retryMs = 2000;               ///< first wait after a failed POST (doubles up to 60 s)
  int timeoutMs = 10000;            ///< cap on one POST
};

class AnalyticsSender : public AnalyticsService {
 public:
  explicit AnalyticsSender(AnalyticsSenderSettings settings);
  /// Stops the worker (a running POST is cancelled); unsent lines stay on disk.
  ~AnalyticsSender() override;

  void Init(const std::string& appName, bool isDebug) override;
  void Send(const std::string& jsonLine) override;

  /// Sends what is waiting now instead of after the flush delay.
  void Flush();
  /// Waits until every line written so far is acknowledged (true) or `ms` pass (false).
  bool WaitSent(int ms);
  /// Byte offset of `file` acknowledged by the collector.
  int64_t acknowledged() const;
  /// POSTs answered with success / failed so far.
  int batchesSent() const { return batchesSent_; }
  int batchesFailed() const { return batchesFailed_; }
  const AnalyticsSenderSettings& settings() const { return settings_; }

 private:
  void Loop();
  bool SendOnce();  // worker: one batch; false when it failed
  void SaveOffset(int64_t offset);

  const AnalyticsSenderSettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int64_t acked_ = 0;    // guarded by mutex_
  int64_t written_ = 0;  // size of the file after our last append; guarded by mutex_
  bool flushNow_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> batchesSent_{0}, batchesFailed_{0};
  std::thread thread_;
};

}  // namespace eng
