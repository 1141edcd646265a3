/*
 * Finds the track box under the head by a downward ray and works out a small sideways step toward
 * its middle line. Step calls Offset for the signed distance and limits it to what the drift speed
 * allows. The caller applies the step to the head and its growing tail, then gives the same step
 * to KeepJoined for the tail before the corner.
 */
#include "game/level/LineCentring.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"

namespace vireon {
namespace {

// Half the box's reach along a world direction.
float HalfReach(const eng::Transform& t, const glm::vec3& half, const glm::vec3& dir) {
  // Adds up the shares of the three turned box axes along dir. With half sizes (2, 0.5, 10) and no
  // rotation the reach is 10 along z and 2 along x; a yaw of 90 degrees swaps them.
  const glm::quat r = t.rotation();
  return std::abs(glm::dot(r * glm::vec3(1, 0, 0), dir)) * half.x +
         std::abs(glm::dot(r * glm::vec3(0, 1, 0), dir)) * half.y +
         std::abs(glm::dot(r * glm::vec3(0, 0, 1), dir)) * half.z;
}

}  // namespace

bool LineCentring::Offset(eng::PhysicsSystem& physics, const eng::Transform& head, float rayLength,
                          float& offset) {
  const glm::vec3 at = head.position();
  glm::vec3 forward = head.forward();
  forward.y = 0;
  // A head facing almost straight up or down has no heading on the ground to normalize.
  if (glm::dot(forward, forward) < 1e-6f) return false;
  forward = glm::normalize(forward);
  const glm::vec3 right(forward.z, 0, -forward.x);
  float longest = 0;
  bool found = false;
  for (const auto& hit : physics.RayCastAll(at, glm::vec3(0, -1, 0), rayLength, false)) {
    if (!hit.collider) continue;
    const eng::Transform& t = hit.gameObject->transform();
    const glm::vec3 half = hit.collider->size * t.lossyScale() * 0.5f;
    const float along = HalfReach(t, half, forward);
    // A box as wide as it is long is no straight. Where several overlap, the longest along the
    // heading decides.
    if (along <= HalfReach(t, half, right) || along <= longest) continue;
    longest = along;
    // Only the part along right counts, so the place along the straight does not matter. Heading
    // +z at x = 1 over a box centred at x = 1.4 gives 0.4.
    offset = glm::dot(t.TransformPoint(hit.collider->center) - at, right);
    found = true;
  }
  return found;
}

glm::vec3 LineCentring::Step(eng::PhysicsSystem& physics, const eng::Transform& head, float seconds,
                             float rayLength) {
  float offset = 0;
  if (seconds <= 0 || !Offset(physics, head, rayLength, offset) || std::abs(offset) < kDeadZone)
    return glm::vec3(0.0f);
  // An offset of 0.4 over 0.02 s moves 0.3 * 0.02 = 0.006; an offset of 0.004 is taken whole, so
  // the step does not pass the middle.
  const float step = std::clamp(offset, -kSpeed * seconds, kSpeed * seconds);
  glm::vec3 forward = head.forward();
  forward.y = 0;
  forward = glm::normalize(forward);
  return glm::vec3(forward.z, 0, -forward.x) * step;
}

void LineCentring::KeepJoined(eng::Transform& segment, const glm::vec3& step) {
  const glm::vec3 forward = segment.forward();
  const float along = glm::dot(step, forward);
  glm::vec3 scale = segment.localScale();
  // A step square to the segment changes nothing, and one that would leave no length is refused.
  if (along == 0 || scale.z + along <= 0) return;
  scale.z += along;
  segment.SetLocalScale(scale);
  // Moving the centre by half the added length holds the back end still: 0.006 more length shifts
  // the centre by 0.003 and the front by 0.006.
  segment.Translate(forward * (along * 0.5f));
}

}  // namespace vireon
