#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"

namespace eng {

class FrameLoop;

namespace detail {
class TweenCore;
}

/// Owns the running tweens and steps each once per Update. One per world, or the process-wide
/// Default(). Tweens made while Update runs start on the next Update; tweens killed during
/// Update are removed safely after the walk. Handles must not outlive their manager's use.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  /// The process-wide manager.
  static TweenManager& Default();

  /// Tweens the value behind get/set to `end` over `seconds` (start read when the delay ends).
  Tween To(std::function<float()> get, std::function<void(float)> set, float end, float seconds);
  Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
           float seconds);
  Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
           float seconds);
  /// Colours are RGBA in a glm::vec4.
  Tween To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end,
           float seconds);
  /// Rotations slerp the short way round.
  Tween To(std::function<glm::quat()> get, std::function<void(glm::quat)> set, glm::quat end,
           float seconds);
  /// Euler angles in degrees; Fast turns each axis the short way, FastBeyond360 as given.
  Tween ToEuler(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                glm::vec3 endDegrees, float seconds, RotateMode mode = RotateMode::Fast);
  /// Fades the alpha of a colour, leaving RGB as they are at each step.
  Tween ToAlpha(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, float endAlpha,
                float seconds);
  /// Moves along a path through `points` at constant speed.
  Tween ToPath(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
               std::vector<glm::vec3> points, float seconds, PathOptions options = {});
  /// `jumps` parabolic hops `power` high on Y while X and Z ease to `end`; lands on `end`.
  Tween ToJump(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
               float power, int jumps, float seconds);
  /// Calls `fn` after `seconds`; Kill() on the handle cancels it.
  Tween DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false);
  /// An empty sequence to fill with Append, Join, Insert...
  Sequence NewSequence();
  /// Takes a tween built elsewhere (transform shortcuts) and starts running it.
  Tween Add(std::shared_ptr<detail::TweenCore> core);

  /// Steps every tween once: scaledDt for most, unscaledDt for those set to ignore the
  /// time scale (both seconds).
  void Update(float scaledDt, float unscaledDt);
  /// Steps this manager in the loop's tween phase with Time::deltaTime and
  /// Time::unscaledDeltaTime; returns the hook id for FrameLoop::Remove.
  int Attach(FrameLoop& loop);

  /// Kills every tween with this target key; returns how many.
  int Kill(const void* target, bool complete = false);
  /// Kills everything; returns how many.
  int KillAll(bool complete = false);
  /// Pauses / plays every tween with this target key; returns how many.
  int Pause(const void* target);
  int Play(const void* target);
  /// True if a live tween has this target key.
  bool IsTweening(const void* target) const;
  /// Live top-level tweens (not those nested in sequences).
  int Count() const;

 private:
  Tween Track(std::shared_ptr<detail::TweenCore> core);
  bool Live(const detail::TweenCore& t) const;
  int SetPaused(const void* target, bool paused);

  std::vector<std::shared_ptr<detail::TweenCore>> active_;
  std::vector<std::shared_ptr<detail::TweenCore>> pending_;  // made during Update
  bool updating_ = false;
};

}  // namespace eng
