#pragma once

#include <functional>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

namespace eng {

namespace detail {
class TweenCore;
}

/// A weak handle to a running tween. Copy it freely; once the tween is killed or has
/// completed (and auto-kill removed it) every call is a no-op and the queries read false.
/// Settings (delay, ease, loops...) are meant to be given right after creation, before the
/// first step.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  /// Seconds to wait before the first loop; the start value is read when it ends.
  Tween& SetDelay(float seconds);
  /// The ease of each loop (default OutQuad; sequences default to Linear).
  Tween& SetEase(Ease ease);
  /// count loops (-1: infinite) played as `type`.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  /// Key for TweenManager::Kill(target); never dereferenced by the tween system.
  Tween& SetTarget(const void* target);
  /// With true the tween steps with unscaled time (menus running while the game is paused).
  Tween& SetUpdate(bool ignoreTimeScale);
  /// The end value is added to the start value (composed, for rotations).
  Tween& SetRelative(bool relative = true);
  /// With false a completed tween stays alive (for Restart) until killed.
  Tween& SetAutoKill(bool autoKill);
  /// Plays from the given end value to the current one; the value jumps there now.
  Tween& From();
  /// Plays from `value` to the end value; the value jumps there now. Ignored (with a log
  /// line) when the tween is not of that value type.
  Tween& From(float value);
  Tween& From(glm::vec2 value);
  Tween& From(glm::vec3 value);
  Tween& From(glm::vec4 value);
  Tween& From(glm::quat value);

  /// Fired once when the last loop ends (also by Kill(true)).
  Tween& OnComplete(std::function<void()> fn);
  /// Fired after every step that drew a value.
  Tween& OnUpdate(std::function<void()> fn);
  /// Fired when each loop ends.
  Tween& OnStepComplete(std::function<void()> fn);
  /// Fired once when the tween ends for any reason (kill, or completion with auto-kill).
  Tween& OnKill(std::function<void()> fn);
  /// Fired once when the delay has passed and the tween first draws.
  Tween& OnStart(std::function<void()> fn);

  /// Ends the tween. false: the value stays where it stood; true: it jumps to the end and
  /// completion fires (an infinite tween finishes its current loop).
  void Kill(bool complete = false);
  /// Jumps to the end now (Kill(true) for an auto-kill tween).
  void Complete();
  void Pause();
  void Play();
  /// Back to the start values and playing again (needs SetAutoKill(false) once complete).
  void Restart();
  /// Moves to `seconds` (delay included) at once, firing callbacks passed on the way.
  void Goto(float seconds);

  /// True while the tween exists: not killed, not removed after completion.
  bool IsActive() const;
  /// Active, not paused and not complete.
  bool IsPlaying() const;
  bool IsComplete() const;
  /// Seconds since it began, delay included.
  float Elapsed() const;
  /// Delay plus all loops in seconds; infinity for infinite loops.
  float Duration() const;
  int CompletedLoops() const;

  /// The shared core, for the tween room's own code.
  std::shared_ptr<detail::TweenCore> core() const { return core_.lock(); }

 protected:
  /// The core if the tween is alive and not nested in a sequence (nested tweens are driven
  /// by their sequence only); logs when a nested one is touched.
  std::shared_ptr<detail::TweenCore> Controllable(const char* what) const;

  std::weak_ptr<detail::TweenCore> core_;
};

}  // namespace eng
