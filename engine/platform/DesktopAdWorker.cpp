/*
 * Runs queued tasks one at a time on a thread started in the constructor. The mutex guards the
 * task queue and the running count; one condition variable wakes the loop and sleepers, the other
 * wakes callers waiting for idle. Stopping clears the queue, but a task already running finishes
 * before the join returns.
 */
#include "engine/platform/DesktopAdWorker.h"

#include "engine/io/Log.h"

namespace eng {

DesktopAdWorker::DesktopAdWorker(std::string name) : name_(std::move(name)) {
  thread_ = std::thread([this] { Loop(); });
}

DesktopAdWorker::~DesktopAdWorker() {
  Stop();
}

void DesktopAdWorker::Run(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
}

bool DesktopAdWorker::Sleep(int ms) {
  std::unique_lock lock(mutex_);
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void DesktopAdWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    tasks_.clear();
  }
  cv_.notify_all();
  idle_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

size_t DesktopAdWorker::Busy() const {
  std::lock_guard lock(mutex_);
  return tasks_.size() + running_;
}

bool DesktopAdWorker::WaitIdle(int ms) {
  if (std::this_thread::get_id() == thread_.get_id()) return false;
  std::unique_lock lock(mutex_);
  // Stopping also ends the wait with true, so true does not prove that the queued tasks ran.
  return idle_.wait_for(lock, std::chrono::milliseconds(ms),
                        [this] { return stop_ || (tasks_.empty() && running_ == 0); });
}

void DesktopAdWorker::Loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      if (stop_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // Counted under the lock that pops the task, so Busy and WaitIdle see no gap between queued
      // and running.
      ++running_;
    }
    try {
      task();
    } catch (const std::exception& e) {
      log::Error("{}: a task threw: {}", name_, e.what());
    }
    std::lock_guard lock(mutex_);
    --running_;
    if (tasks_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace eng
