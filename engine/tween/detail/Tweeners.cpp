/*
 * Turns the time inside one loop into a value and hands it to a setter. TweenCore calls OnStart
 * once to fix the end points or build the path, and Render then computes each value from those and
 * the eased time, not from the last value drawn. That is why rewinding or jumping needs no extra
 * work here.
 */
#include "engine/tween/detail/Tweeners.h"

#include <cmath>

#include <glm/ext/quaternion_exponential.hpp>
#include <glm/geometric.hpp>

namespace eng::detail {
namespace {

// Value arithmetic per type. Quaternions compose instead of adding and slerp instead of
// lerping, so overshooting eases still give unit rotations.
template <class T>
T Lerp(const T& a, const T& b, float e) {
  return a + (b - a) * e;
}
template <>
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float e) {
  return glm::normalize(glm::slerp(a, b, e));
}

template <class T>
T Relative(const T& start, const T& by) {
  return start + by;
}
template <>
glm::quat Relative(const glm::quat& start, const glm::quat& by) {
  // Multiplying on the right turns about the start rotation's own axes.
  return start * by;
}

template <class T>
T Incremented(const T& v, const T& start, const T& end, int loop) {
  return v + (end - start) * static_cast<float>(loop);
}
template <>
glm::quat Incremented(const glm::quat& v, const glm::quat& start, const glm::quat& end, int loop) {
  // The turn from start to end, repeated loop times and applied on the left, makes loop 1 begin at
  // end * inverse(start) * start = end.
  return glm::normalize(glm::pow(end * glm::inverse(start), static_cast<float>(loop)) * v);
}

float WrapDegrees(float a) {
  // The result lies in [-180, 180). fmod keeps the sign of its input, hence the correction: -270
  // gives -90, then 270, then 90.
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a - 180.0f;
}

}  // namespace

template <class T>
void Tweener<T>::FromCurrent() {
  // Read before SetFrom writes through the setter. With a current value of 4 and a relative end of
  // 10, the tween plays from 14 to 4.
  const T current = getter ? getter() : T{};
  const T from = relative ? Relative(current, endValue) : endValue;
  endValue = current;
  // endValue is now absolute; left set, this flag would make OnStart add the start to it.
  relative = false;
  SetFrom(from);
}

template <class T>
void Tweener<T>::OnStart() {
  start = hasFrom ? fromValue : (getter ? getter() : T{});
  end = relative ? Relative(start, endValue) : endValue;
}

template <class T>
void Tweener<T>::Render(float time, int loop) {
  const float t = duration > 0.0f ? time / duration : 1.0f;
  T v = Lerp(start, end, Evaluate(ease, t));
  if (loopType == LoopType::Incremental && loop > 0) v = Incremented(v, start, end, loop);
  setter(v);
}

// The template bodies live in this file, so a new value type needs its own line here to link.
template class Tweener<float>;
template class Tweener<glm::vec2>;
template class Tweener<glm::vec3>;
template class Tweener<glm::vec4>;
template class Tweener<glm::quat>;

void EulerTweener::OnStart() {
  Tweener::OnStart();
  if (mode == RotateMode::Fast) {
    const glm::vec3 change = end - start;
    // From 350 to 10 the change of -340 wraps to 20, so end becomes 370.
    end = start + glm::vec3(WrapDegrees(change.x), WrapDegrees(change.y), WrapDegrees(change.z));
  }
}

PathTweener::PathTweener(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                         std::vector<glm::vec3> pts, float seconds, PathOptions opts)
    : getter(std::move(get)),
      setter(std::move(set)),
      points(std::move(pts)),
      duration(seconds),
      options(std::move(opts)) {}

void PathTweener::OnStart() {
  // Built once here, not per step: the start point is only known now.
  std::vector<glm::vec3> pts;
  pts.reserve(points.size() + 1);
  if (options.includeStart && getter) pts.push_back(getter());
  pts.insert(pts.end(), points.begin(), points.end());
  path_ = TweenPath(std::move(pts), options.type, options.resolution, options.closed);
}

void PathTweener::Render(float time, int loop) {
  const float t = duration > 0.0f ? time / duration : 1.0f;
  const float f = Evaluate(ease, t);
  const glm::vec3 p = path_.Evaluate(f);
  setter(p);
  if (options.lookAhead < 0.0f || !options.orient) return;
  // A look-ahead of zero would compare the point with itself and give no direction.
  const float look = std::max(options.lookAhead, 1e-4f);
  // Near the end the direction comes from behind instead: at f = 0.95 with look = 0.1 it runs from
  // 0.85 to 0.95.
  glm::vec3 dir = f + look <= 1.0f ? path_.Evaluate(f + look) - p : p - path_.Evaluate(f - look);
  const float len = glm::length(dir);
  if (len < 1e-6f) return;
  dir /= len;
  // Facing straight up or down has no defined roll; keep the last facing then.
  if (glm::length(glm::cross(dir, options.up)) < 1e-4f) return;
  options.orient(glm::quatLookAtLH(dir, options.up));
}

void JumpTweener::Render(float time, int loop) {
  const float t = duration > 0.0f ? time / duration : 1.0f;
  const float e = Evaluate(ease, t);
  glm::vec3 p = start + (endValue - start) * e;
  // Hops follow plain time so each is a true parabola, landing at t = k / jumps.
  const float s = t * static_cast<float>(jumps);
  const float u = t >= 1.0f ? 0.0f : s - std::floor(s);
  // The factor 4 makes each hop peak at power: with 2 jumps, t = 0.25 gives u = 0.5 and 4 * 0.5 *
  // 0.5 = 1.
  p.y += power * 4.0f * u * (1.0f - u);
  setter(p);
}

}  // namespace eng::detail
