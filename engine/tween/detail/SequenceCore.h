#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/detail/TweenCore.h"

namespace eng::detail {

/// A timeline of nested tweens and callbacks. It owns its children; their handles stay
/// valid while the sequence lives.
class SequenceCore : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }

  float LoopDuration() const override { return duration_; }

  /// Places `tween` at `time` seconds on the timeline. False (with a log line) if the tween
  /// cannot be nested: killed, started, nested elsewhere, or this sequence itself.
  bool Insert(float time, std::shared_ptr<TweenCore> tween);
  /// Places `fn` at `time` seconds on the timeline.
  void InsertCallback(float time, std::function<void()> fn);
  /// Shifts everything on the timeline later by `seconds`.
  void Prepend(float seconds);
  /// Grows the timeline by `seconds` of nothing.
  void AppendInterval(float seconds);
  /// False (with a log line) once the sequence has started: its timeline is fixed then.
  bool Editable(const char* what) const;

  float duration() const { return duration_; }
  float lastStart() const { return lastStart_; }

 protected:
  void OnLoopBegin(int loop) override;
  void Render(float time, int loop) override;
  void OnKilled() override;
  void OnRestart() override { cursor_ = -1.0f; }

 private:
  struct Child {
    std::shared_ptr<TweenCore> tween;
    float start;
  };
  struct Callback {
    float time;
    std::function<void()> fn;
  };

  std::vector<Child> children_;
  std::vector<Callback> callbacks_;  // sorted by time
  float duration_ = 0.0f;
  float lastStart_ = 0.0f;
  float cursor_ = -1.0f;  // timeline time last drawn; < 0 before the first draw of a loop
};

}  // namespace eng::detail
