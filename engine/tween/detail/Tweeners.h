#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/TweenPath.h"
#include "engine/tween/detail/TweenCore.h"

// The tween kinds behind the public handles. Internal: include only from .cpp files.
namespace eng::detail {

/// A value tween between a start (read when the delay ends) and an end value.
template <class T>
class Tweener : public TweenCore {
 public:
  Tweener(std::function<T()> get, std::function<void(T)> set, T endValue, float seconds)
      : getter(std::move(get)), setter(std::move(set)), endValue(endValue), duration(seconds) {}

  float LoopDuration() const override { return duration; }

  /// Sends the value to `from` now and plays from there to the end value.
  void SetFrom(T from) {
    fromValue = from;
    hasFrom = true;
    if (setter) setter(from);
  }
  /// The current value becomes the end; the given end (relative if set) becomes the start.
  void FromCurrent();

  std::function<T()> getter;
  std::function<void(T)> setter;
  T endValue{};
  T fromValue{};
  T start{};
  T end{};
  bool hasFrom = false;
  bool relative = false;
  float duration = 0.0f;

 protected:
  void OnStart() override;
  void Render(float time, int loop) override;
};

/// Euler angles in degrees; Fast mode turns each axis the short way round.
class EulerTweener : public Tweener<glm::vec3> {
 public:
  using Tweener::Tweener;
  RotateMode mode = RotateMode::Fast;

 protected:
  void OnStart() override;
};

/// Moves a point along a path at constant speed; optionally turns it along the path.
class PathTweener : public TweenCore {
 public:
  PathTweener(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
              std::vector<glm::vec3> points, float seconds, PathOptions options);

  float LoopDuration() const override { return duration; }
  const TweenPath& path() const { return path_; }

  std::function<glm::vec3()> getter;
  std::function<void(glm::vec3)> setter;
  std::vector<glm::vec3> points;
  float duration;
  PathOptions options;

 protected:
  void OnStart() override;
  void Render(float time, int loop) override;

 private:
  TweenPath path_;
};

/// Parabolic hops on Y while X and Z ease from start to end.
class JumpTweener : public TweenCore {
 public:
  JumpTweener(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
              glm::vec3 endValue, float power, int jumps, float seconds)
      : getter(std::move(get)),
        setter(std::move(set)),
        endValue(endValue),
        power(power),
        jumps(jumps < 1 ? 1 : jumps),
        duration(seconds) {}

  float LoopDuration() const override { return duration; }

  std::function<glm::vec3()> getter;
  std::function<void(glm::vec3)> setter;
  glm::vec3 endValue;
  float power;
  int jumps;
  float duration;

 protected:
  void OnStart() override { start = getter(); }
  void Render(float time, int loop) override;

 private:
  glm::vec3 start{};
};

/// Draws nothing: a timer (delayed calls, intervals).
class TimerTween : public TweenCore {
 public:
  explicit TimerTween(float seconds) : duration(seconds) {}
  float LoopDuration() const override { return duration; }
  float duration;

 protected:
  void Render(float, int) override {}
};

}  // namespace eng::detail
