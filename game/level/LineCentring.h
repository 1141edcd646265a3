#pragma once
// Gentle centring of the line on straights: a player who taps by ear lets the small errors of
// each turn add up sideways until the line runs off the track on a long level. While the head
// runs on a straight it drifts back toward the straight's middle line, slowly enough not to be
// seen. Only sideways: the run along the track, and with it every clock-timed checkpoint and the
// auto run, are untouched. The straight is the solid box under the head that is longer along the
// heading than across it (the floor of the track; the straight being crossed just after a turn
// is not one).
#include <glm/glm.hpp>

namespace eng {
class PhysicsSystem;
class Transform;
}  // namespace eng

namespace vireon {

class LineCentring {
 public:
  /// Sideways speed toward the middle, world units a second (the head runs 10 or more).
  static constexpr float kSpeed = 0.3f;
  /// Closer to the middle than this (world units) is left alone.
  static constexpr float kDeadZone = 0.002f;

  /// The sideways move (world units) that brings `head` toward the middle of the straight below
  /// it over `seconds` of run; zero off the track or in the middle. `rayLength` reaches the floor.
  static glm::vec3 Step(eng::PhysicsSystem& physics, const eng::Transform& head, float seconds,
                        float rayLength);
  /// Lengthens or shortens `segment` (a tail segment: a box along its forward, as long as its
  /// z scale, the front at the corner) at its front by the part of `step` along it, so that it
  /// still meets the segment after the corner when that one moves sideways by `step`.
  static void KeepJoined(eng::Transform& segment, const glm::vec3& step);
  /// How far (world units, signed along the head's right) the middle of the straight under
  /// `head` lies; false when no straight is under it.
  static bool Offset(eng::PhysicsSystem& physics, const eng::Transform& head, float rayLength,
                     float& offset);
};

}  // namespace vireon
