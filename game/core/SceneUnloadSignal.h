#pragma once
// Scene-unloaded notification for game services that must tidy up after a scene goes away.
#include <functional>

namespace vireon {

/// Calls `action` after every scene unload, for the rest of the process.
void OnSceneUnloaded(std::function<void()> action);
/// Runs the scene-unloaded actions; the scene loader calls it once per unloaded scene.
void RaiseSceneUnloaded();

}  // namespace vireon
