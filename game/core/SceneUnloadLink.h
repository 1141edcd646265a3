#pragma once
// Scene-unloaded notification for game services that tidy up after a scene goes away. The
// services subscribe here, at any time; a SceneUnloadLink connects the scene manager to them.
#include <functional>

namespace eng {
class SceneManager;
}

namespace vireon {

/// Calls `action` after every scene unload, for the rest of the process.
void OnSceneUnloaded(std::function<void()> action);
/// Runs the scene-unloaded actions once.
void RaiseSceneUnloaded();

/// While alive, every scene the manager unloads runs the scene-unloaded actions. The app keeps
/// one next to its scene manager, which must outlive it.
class SceneUnloadLink {
 public:
  explicit SceneUnloadLink(eng::SceneManager& scenes);
  ~SceneUnloadLink();
  SceneUnloadLink(const SceneUnloadLink&) = delete;
  SceneUnloadLink& operator=(const SceneUnloadLink&) = delete;

 private:
  eng::SceneManager& scenes_;
  int id_;
};

}  // namespace vireon
