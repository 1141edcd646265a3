#include "game/core/SceneUnloadLink.h"

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"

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
  // By index and by copy: an action may subscribe another one (a bus created during a sweep).
  for (size_t i = 0; i < Actions().size(); ++i) {
    auto action = Actions()[i];
    action();
  }
}

SceneUnloadLink::SceneUnloadLink(eng::SceneManager& scenes)
    : scenes_(scenes),
      id_(scenes.AddSceneUnloadedListener([](const std::string&) { RaiseSceneUnloaded(); })) {}

SceneUnloadLink::~SceneUnloadLink() {
  scenes_.RemoveSceneUnloadedListener(id_);
}

}  // namespace vireon
