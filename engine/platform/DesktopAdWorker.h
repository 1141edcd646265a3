#pragma once
// The thread a desktop ad backend works on, like a network SDK's own thread: tasks run in
// order, one at a time. Stopping raises a cancel flag that running HTTP exchanges watch, then
// joins; tasks still queued are dropped.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace eng {

class DesktopAdWorker {
 public:
  explicit DesktopAdWorker(std::string name);
  ~DesktopAdWorker();
  DesktopAdWorker(const DesktopAdWorker&) = delete;
  DesktopAdWorker& operator=(const DesktopAdWorker&) = delete;

  /// Queues a task (any thread). Dropped once stopping.
  void Run(std::function<void()> task);
  /// Raised when the worker stops; long tasks pass it to HttpClient::Perform.
  const std::atomic<bool>& cancel() const { return stop_; }
  /// Sleeps up to `ms` on the worker; returns false when woken by Stop.
  bool Sleep(int ms);
  void Stop();
  /// Tasks queued and running (tests wait for 0).
  size_t Busy() const;
  /// Waits up to `ms` until no task is queued or running (not from the worker itself).
  /// Short event deliveries use it so their results are in the main-thread queue by the next
  /// frame, whatever the machine's speed.
  bool WaitIdle(int ms);
  const std::string& name() const { return name_; }

 private:
  void Loop();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  size_t running_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace eng
