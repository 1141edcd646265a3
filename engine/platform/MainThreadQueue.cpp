/*
 * Carries work from other threads to the main one: Post appends under the mutex, and Drain swaps
 * the list out and runs it with the mutex free. The mutex guards the waiting list and the main
 * thread's id; the running batch and the drain flag are touched by the draining thread alone.
 */
#include "engine/platform/MainThreadQueue.h"

#include <exception>

#include "engine/io/Log.h"

namespace eng {

MainThreadQueue::MainThreadQueue() : main_(std::this_thread::get_id()) {}

MainThreadQueue& MainThreadQueue::Shared() {
  static MainThreadQueue q;
  return q;
}

void MainThreadQueue::Post(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(action));
}

size_t MainThreadQueue::Drain() {
  // A nested call would swap the list that the outer loop is walking.
  if (draining_) return 0;
  draining_ = true;
  {
    // Swapping takes the batch at once: later posts land in the fresh list for next frame.
    std::lock_guard lock(mutex_);
    running_.swap(pending_);
  }
  const size_t count = running_.size();
  // The mutex is free here, so an action may call Post without a deadlock.
  for (auto& action : running_) {
    try {
      action();
    } catch (const std::exception& e) {
      log::Error("MainThreadQueue: an action threw: {}", e.what());
    } catch (...) {
      log::Error("MainThreadQueue: an action threw a non-standard exception");
    }
  }
  running_.clear();
  draining_ = false;
  return count;
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void MainThreadQueue::SetMainThread() {
  std::lock_guard lock(mutex_);
  main_ = std::this_thread::get_id();
}

bool MainThreadQueue::IsMainThread() const {
  std::lock_guard lock(mutex_);
  return main_ == std::this_thread::get_id();
}

}  // namespace eng
