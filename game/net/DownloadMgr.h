#pragma once
// Process-wide download manager: a blocking mode (DownloadSync, up to three attempts on the
// caller's thread) and a queued mode (DownloadAsync: up to MAX_THREAD_COUNT workers; callbacks
// delivered on the owner thread by Update, once per frame).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/net/DownloadFileMac.h"
#include "game/net/DownloadUnit.h"

namespace vireon {

class DownloadMgr {
 public:
  static constexpr int MAX_THREAD_COUNT = 20;  ///< most worker threads alive at once

  /// The process-wide manager, created on first call and never destroyed.
  static DownloadMgr& Instance();

  /// A separate manager (tests). `networkActive` replaces CheckNetworkActive for worker upkeep;
  /// `nowMs` replaces the steady clock (milliseconds) that paces the retries.
  explicit DownloadMgr(std::function<bool()> networkActive = {},
                       std::function<int64_t()> nowMs = {});
  /// Aborts running transfers, drops every job and joins the workers.
  ~DownloadMgr();
  DownloadMgr(const DownloadMgr&) = delete;
  DownloadMgr& operator=(const DownloadMgr&) = delete;

  /// Runs one job on this thread, at most three attempts; true when it ends Complete.
  /// No callbacks are invoked. A null unit gives false. `why`, when given, receives the last
  /// attempt's error text on failure ("Download Error HTTP 404", "... timed out: ...").
  bool DownloadSync(const std::shared_ptr<DownloadUnit>& info, std::string* why = nullptr);
  /// Queues a job and starts a worker when fewer than MAX_THREAD_COUNT exist. The unit is
  /// shared with the manager until it is delivered or dropped. A null unit is ignored, and so
  /// is a unit already queued, running or awaiting delivery: one job per unit. A failed attempt
  /// waits RetryDelayMs before the next; failures are reported at attempts 3, 10 and 100, then
  /// at most once a minute.
  void DownloadAsync(std::shared_ptr<DownloadUnit> info);
  /// Marks the unit isDelete: a queued job is dropped, a running one loses its callbacks.
  void DeleteDownload(const std::shared_ptr<DownloadUnit>& info);
  /// Marks every queued, running and completed-but-undelivered unit isDelete.
  void ClearAllDownloads();
  /// Once per frame on the owner thread: completions, progress, errors, worker upkeep.
  void Update();

  /// Length of saveUrl + ".temp", 0 when there is none.
  static int64_t checkTempLength(const std::string& saveUrl);
  /// Whether the final file exists.
  static bool checkFileExists(const std::string& saveUrl);
  /// Whether the platform reports the internet reachable (carrier data or local network).
  static bool CheckNetworkActive();

  /// Wait after failed attempt `attempt` (1-based): 1 s doubling to 60 s, the upper half of
  /// that chosen by `random` (0 to 1), so clients that failed together do not retry together.
  static int64_t RetryDelayMs(int attempt, double random);
  /// Reports after the hundredth attempt come at most this often.
  static constexpr int64_t kLateReportMs = 60000;

  /// Worker threads started and not yet reaped.
  size_t runningCount() const;
  /// Jobs waiting for a worker.
  size_t readyCount() const;

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> alive{true};
    std::shared_ptr<DownloadFileMac> job;  // guarded by _lock; empty between jobs
  };
  // A reported failure holds its job until Update has delivered it, then requeues it: the
  // handler sees the attempt that failed (never a rerun already under way) and can cancel
  // the unit before another attempt starts.
  struct ErrorReport {
    std::shared_ptr<DownloadFileMac> job;
    std::string message;
  };

  void StartWorker();
  // Under _lock: when the failed job may run again, and whether this failure is reported.
  void ScheduleRetry(DownloadFileMac& job);
  bool ReportsFailure(DownloadFileMac& job);
  // Under _lock: whether the unit has a job here already.
  bool HoldsUnit(const DownloadUnit* unit) const;
  // Under _lock: the first job due now whose file no worker is writing; drops deleted jobs.
  std::shared_ptr<DownloadFileMac> TakeDueJob();
  bool AnyJobDue() const;
  void WorkerLoop(Worker* w);
  void UpdateComplete();
  void UpdateProgress();
  void UpdateError();
  void UpdateThreads();

  mutable std::mutex _lock;  // guards the four collections and Worker::job
  std::deque<std::shared_ptr<DownloadFileMac>> _readyList;
  std::map<int, std::unique_ptr<Worker>> _runningList;
  std::vector<std::shared_ptr<DownloadUnit>> _completeList;
  std::vector<ErrorReport> _errorList;
  int _nextWorkerId = 0;
  std::function<bool()> _networkActive;
  std::function<int64_t()> _nowMs;
  std::minstd_rand _random;  // guarded by _lock
  std::atomic<bool> _cancel{false};
};

}  // namespace vireon
