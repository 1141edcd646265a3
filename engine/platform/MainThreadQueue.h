#pragma once
// Actions handed to the main thread by worker threads (downloads, transfers, ad backends).
// Post from any thread; the frame loop calls Drain once per frame on the main thread.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  /// The main thread is the one that constructs the queue (see SetMainThread).
  MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  /// The game's shared queue, owned by the thread that first asks for it.
  static MainThreadQueue& Shared();

  /// Queues an action; thread-safe, never runs it inline.
  void Post(std::function<void()> action);

  /// Runs, in posting order, every action posted before this call; actions posted meanwhile
  /// (also by the actions themselves) wait for the next Drain. An action that throws is logged
  /// and the rest still run. Call on the main thread; a call from inside an action returns 0.
  /// Returns how many ran.
  size_t Drain();

  /// Actions waiting for the next Drain.
  size_t Pending() const;

  /// Makes the calling thread the main thread.
  void SetMainThread();
  bool IsMainThread() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;  // reused between frames to keep its capacity
  std::thread::id main_;
  bool draining_ = false;  // main thread only: a Drain from inside an action does nothing
};

}  // namespace eng
