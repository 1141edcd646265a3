#include "game/core/SceneUnloadSignal.h"

#include <vector>

namespace vireon {
namespace {

std::vector<std::function<void()>>& Actions() {
  static auto* actions = new std::vector<std::function<void()>>();  // lives to process end
  return *actions;
}

}  // namespace

void OnSceneUnloaded(std::function<void()> action) {
  Actions().push_back(std::move(action));
}

void RaiseSceneUnloaded() {
  // By index: an action may subscribe another one (a bus created during a sweep).
  for (size_t i = 0; i < Actions().size(); ++i) {
    auto action = Actions()[i];
    action();
  }
}

}  // namespace vireon
