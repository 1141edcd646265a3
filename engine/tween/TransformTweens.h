#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPath.h"

namespace eng {

class Transform;

// Tween shortcuts for transforms. Every tween made here has the Transform* as its target key,
// so TweenManager::Kill(&transform) (or DOKill) stops them, and each holds only a weak handle:
// once the transform is destroyed its tweens end quietly without touching it.
// Positions are world units, angles degrees, durations seconds. `m` defaults to the
// process-wide manager.

/// World position to `end`.
Tween DOMove(Transform& t, glm::vec3 end, float seconds, TweenManager& m = TweenManager::Default());
/// Local position to `end`.
Tween DOLocalMove(Transform& t, glm::vec3 end, float seconds,
                  TweenManager& m = TweenManager::Default());
/// One axis of the local position; the other two stay free for other tweens.
Tween DOLocalMoveX(Transform& t, float end, float seconds,
                   TweenManager& m = TweenManager::Default());
Tween DOLocalMoveY(Transform& t, float end, float seconds,
                   TweenManager& m = TweenManager::Default());
Tween DOLocalMoveZ(Transform& t, float end, float seconds,
                   TweenManager& m = TweenManager::Default());
/// Local scale to `end`.
Tween DOScale(Transform& t, glm::vec3 end, float seconds,
              TweenManager& m = TweenManager::Default());
/// Uniform local scale.
Tween DOScale(Transform& t, float end, float seconds, TweenManager& m = TweenManager::Default());
/// World rotation to Euler `endDegrees` (applied Z, X, Y). Fast turns each axis the short way;
/// FastBeyond360 takes the angles as given, so (0, 720, 0) spins twice.
Tween DORotate(Transform& t, glm::vec3 endDegrees, float seconds,
               RotateMode mode = RotateMode::Fast, TweenManager& m = TweenManager::Default());
/// Local rotation, as DORotate.
Tween DOLocalRotate(Transform& t, glm::vec3 endDegrees, float seconds,
                    RotateMode mode = RotateMode::Fast, TweenManager& m = TweenManager::Default());
/// World rotation to `end` along the shortest arc.
Tween DORotateQuaternion(Transform& t, glm::quat end, float seconds,
                         TweenManager& m = TweenManager::Default());
/// Along a path through `points` (world space, or local with `local`) at constant speed.
/// With options.lookAhead >= 0 and no options.orient, the transform turns to face along it.
Tween DOPath(Transform& t, std::vector<glm::vec3> points, float seconds, PathOptions options = {},
             bool local = false, TweenManager& m = TweenManager::Default());
/// `numJumps` hops `power` high to world position `end`, landing on it.
Tween DOJump(Transform& t, glm::vec3 end, float power, int numJumps, float seconds,
             TweenManager& m = TweenManager::Default());
/// Kills every tween of `t` in `m`; returns how many.
int DOKill(Transform& t, bool complete = false, TweenManager& m = TweenManager::Default());

}  // namespace eng
