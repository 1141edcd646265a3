#pragma once

#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/TweenTypes.h"

namespace eng {

/// How a path tween builds and follows its path.
struct PathOptions {
  PathType type = PathType::CatmullRom;
  int resolution = 10;       ///< samples per segment for the arc-length table
  bool closed = false;       ///< join the last point back to the first
  bool includeStart = true;  ///< the path starts at the value's position when the tween starts
  float lookAhead = -1.0f;   ///< fraction of the path to look ahead for orientation; < 0: off
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  std::function<void(glm::quat)> orient;  ///< receives the facing rotation (+Z along the path)
};

/// A path through points, sampled once into an arc-length table so it can be followed at
/// constant speed. Positions are in whatever space the points are given in.
class TweenPath {
 public:
  TweenPath() = default;
  /// resolution: samples per segment (at least 1; Linear paths need only 1).
  TweenPath(std::vector<glm::vec3> points, PathType type = PathType::CatmullRom,
            int resolution = 10, bool closed = false);

  /// The point at `fraction` of the path's length (clamped to [0, 1]).
  glm::vec3 Evaluate(float fraction) const;
  /// The point at `distance` world units along the path (clamped to the path).
  glm::vec3 AtDistance(float distance) const;
  /// Length of the sampled path in world units.
  float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
  /// Distance along the path at which waypoint i is passed.
  float DistanceAtPoint(int i) const;
  /// The curve itself (not arc-length corrected): segment seg at u in [0, 1].
  glm::vec3 SegmentPoint(int seg, float u) const;
  int SegmentCount() const;
  const std::vector<glm::vec3>& points() const { return points_; }

 private:
  std::vector<glm::vec3> points_;
  std::vector<glm::vec3> samples_;
  std::vector<float> lengths_;  // cumulative distance at each sample
  PathType type_ = PathType::CatmullRom;
  int resolution_ = 10;
  bool closed_ = false;
};

}  // namespace eng
