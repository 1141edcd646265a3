#pragma once
// Ad network results may arrive on a network's thread. Everything the adapters keep (loaded
// ads, loading and ready marks, pending callbacks) belongs to the main thread, so every result
// goes through the main-thread queue before it touches them.
#include <functional>
#include <memory>

namespace vireon {

class AdThread {
 public:
  /// Runs `fn` now when called on the main thread, else posts it to the main-thread queue.
  static void OnMain(std::function<void()> fn);
  /// Posts `fn` to run on the main thread next frame, even from the main thread.
  static void Later(std::function<void()> fn);
};

}  // namespace vireon
