#pragma once

#include <functional>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

namespace eng {
class TweenManager;
}

namespace eng::detail {

class SequenceCore;

/// The timeline every tween shares: delay, loops, callbacks, play state. A tween is a
/// function of its position (seconds since it was created, delay included); Step moves the
/// position and Render draws the value at a time inside one loop.
class TweenCore {
 public:
  virtual ~TweenCore() = default;

  /// Advances by dt seconds (the manager picks scaled or unscaled time).
  void Step(float dt) {
    if (!paused && !killed_ && !completed_) MoveTo(position_ + dt);
  }
  /// Moves to an absolute position in seconds (delay included), firing callbacks crossed.
  void MoveTo(double position);
  /// Ends the tween: with complete, first jumps to the end and fires completion.
  void Kill(bool complete);
  /// Starts again from position 0 (start values captured anew, callbacks fire again).
  void Restart();

  /// Length of one loop in seconds, without delay.
  virtual float LoopDuration() const = 0;
  /// Delay plus all loops; infinity for infinite loops.
  float TotalDuration() const;

  float delay = 0.0f;  ///< seconds before the first loop starts
  int loops = 1;       ///< loop count, -1 for infinite
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  const void* target = nullptr;  ///< key for kill-by-target, never dereferenced here
  bool ignoreTimeScale = false;  ///< step with unscaled time
  bool autoKill = true;          ///< removed by the manager once complete
  bool paused = false;
  std::function<void()> onComplete, onUpdate, onKill, onStepComplete, onStart;
  /// When set and false, the tween is killed (without completing) before it draws again:
  /// tweens of an object that was destroyed end quietly.
  std::function<bool()> alive;

  bool killed_ = false;
  bool completed_ = false;
  bool started_ = false;
  SequenceCore* owner = nullptr;  ///< the sequence that owns this tween, if nested
  TweenManager* manager = nullptr;
  float position() const { return static_cast<float>(position_); }
  int completedLoops() const { return loop_; }
  bool silent_ = false;  ///< rewinding: draw values, fire nothing

 protected:
  /// Called once, when the delay has passed for the first time: capture start values here.
  virtual void OnStart() {}
  /// Called as each loop begins (index from 0); sequences rewind here.
  virtual void OnLoopBegin(int loop) {}
  /// Draws the value at time `time` in [0, LoopDuration()] of loop `loop`, after yoyo
  /// reversal has been applied.
  virtual void Render(float time, int loop) = 0;
  /// Called once when the tween is killed; sequences kill their children here.
  virtual void OnKilled() {}
  /// Called by Restart after the silent rewind to position 0.
  virtual void OnRestart() {}

  double position_ = 0.0;  // double: infinite loops may run for hours
  int loop_ = 0;

 private:
  void RenderLoop(int loop, float local);
  bool Fire(const std::function<void()>& fn);
};

}  // namespace eng::detail
