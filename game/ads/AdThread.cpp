/*
 * Brings work to the main thread, either at once when already there or through the shared queue.
 */
#include "game/ads/AdThread.h"

#include "engine/platform/MainThreadQueue.h"

namespace vireon {

void AdThread::OnMain(std::function<void()> fn) {
  auto& q = eng::MainThreadQueue::Shared();
  if (q.IsMainThread())
    fn();
  else
    q.Post(std::move(fn));
}

void AdThread::Later(std::function<void()> fn) {
  eng::MainThreadQueue::Shared().Post(std::move(fn));
}

}  // namespace vireon
