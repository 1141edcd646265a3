/*
 * Turns a list of points into a path that can be followed at constant speed. The constructor
 * samples each segment through SegmentPoint and stores the running distance at each sample;
 * Evaluate scales a fraction by the total length and AtDistance looks it up in that table. Nothing
 * is recomputed later, so the points are fixed once built.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace eng {

// closed_ tests points_, not the parameter, which has been moved from by then. Fewer than three
// points never close.
TweenPath::TweenPath(std::vector<glm::vec3> points, PathType type, int resolution, bool closed)
    : points_(std::move(points)),
      type_(type),
      resolution_(std::max(resolution, 1)),
      closed_(closed && points_.size() > 2) {
  if (points_.empty()) return;
  const int segments = SegmentCount();
  const int perSegment = type_ == PathType::Linear ? 1 : resolution_;
  samples_.reserve(static_cast<size_t>(segments) * static_cast<size_t>(perSegment) + 1);
  samples_.push_back(points_.front());
  for (int s = 0; s < segments; ++s) {
    // k starts at 1 because a segment's first point is the previous segment's last. Four open
    // points at resolution 10 give 3 * 10 + 1 = 31 samples.
    for (int k = 1; k <= perSegment; ++k) {
      samples_.push_back(SegmentPoint(s, static_cast<float>(k) / static_cast<float>(perSegment)));
    }
  }
  lengths_.resize(samples_.size());
  lengths_[0] = 0.0f;
  for (size_t i = 1; i < samples_.size(); ++i) {
    lengths_[i] = lengths_[i - 1] + glm::distance(samples_[i - 1], samples_[i]);
  }
}

int TweenPath::SegmentCount() const {
  const int n = static_cast<int>(points_.size());
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

glm::vec3 TweenPath::SegmentPoint(int seg, float u) const {
  const int n = static_cast<int>(points_.size());
  if (n == 0) return {};
  if (n == 1) return points_[0];
  auto at = [&](int i) -> glm::vec3 {
    // Adding n before the second modulo handles negative indices: with n = 4, -1 wraps to 3.
    if (closed_) return points_[static_cast<size_t>(((i % n) + n) % n)];
    // Open ends: mirror the neighbour so the curve leaves the end point straight.
    if (i < 0) return 2.0f * points_[0] - points_[1];
    if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
    return points_[static_cast<size_t>(i)];
  };
  const glm::vec3 p1 = at(seg), p2 = at(seg + 1);
  if (u <= 0.0f) return p1;
  if (u >= 1.0f) return p2;  // exact, so the path passes through every point
  if (type_ == PathType::Linear) return p1 + (p2 - p1) * u;
  const glm::vec3 p0 = at(seg - 1), p3 = at(seg + 2);
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

glm::vec3 TweenPath::AtDistance(float distance) const {
  if (samples_.empty()) return {};
  if (samples_.size() == 1 || distance <= 0.0f) return samples_.front();
  if (distance >= lengths_.back()) return samples_.back();
  // The early returns guarantee an entry on both sides. With lengths 0, 3, 7 and distance 5, i is
  // 2 and f is (5 - 3) / 4 = 0.5.
  const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
  const size_t i = static_cast<size_t>(it - lengths_.begin());  // lengths_[i-1] <= d < [i]
  const float span = lengths_[i] - lengths_[i - 1];
  const float f = span > 0.0f ? (distance - lengths_[i - 1]) / span : 0.0f;
  return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * f;
}

glm::vec3 TweenPath::Evaluate(float fraction) const {
  return AtDistance(std::clamp(fraction, 0.0f, 1.0f) * Length());
}

float TweenPath::DistanceAtPoint(int i) const {
  if (lengths_.empty() || i <= 0) return 0.0f;
  const int perSegment = type_ == PathType::Linear ? 1 : resolution_;
  // Waypoint i sits at sample i * perSegment; indices past the end give the full length.
  const size_t idx = std::min(static_cast<size_t>(i * perSegment), lengths_.size() - 1);
  return lengths_[idx];
}

}  // namespace eng
