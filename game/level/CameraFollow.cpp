/*
 * Moves its object each late update part of the way towards the player's position plus an offset,
 * using Slerp, or all the way with Snap. Both do nothing without a player, but Snap ignores
 * Following.
 */
#include "game/level/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

namespace vireon {

void CameraFollow::Fields(eng::FieldList& f) {
  f("Player", Player)("AddPosition", AddPosition)("FollowSpeed", FollowSpeed);
  f("DisSpeed", DisSpeed)("MainCamera", MainCamera)("Following", Following);
}

glm::vec3 CameraFollow::Slerp(glm::vec3 a, glm::vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float la = glm::length(a), lb = glm::length(b);
  // A vector near zero length has no usable direction, so blend in a straight line instead of
  // dividing by its length.
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
  const glm::vec3 na = a / la, nb = b / lb;
  const float dot = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  const float angle = std::acos(dot);
  glm::vec3 dir;
  // For nearly parallel directions the sine below approaches zero; a normalized linear blend
  // avoids dividing by it.
  if (angle < 1e-4f) {
    dir = glm::normalize(na + (nb - na) * t);
  } else {
    const float s = std::sin(angle);
    dir = na * (std::sin((1 - t) * angle) / s) + nb * (std::sin(t * angle) / s);
  }
  // Lengths blend apart from direction: 2 and 4 at t = 0.25 give 2.5.
  return dir * (la + (lb - la) * t);
}

void CameraFollow::LateUpdate() {
  eng::Transform* player = Player.get();
  if (!Following || !player) return;
  const glm::vec3 target = player->position() + AddPosition;
  // The factor applies to what remains, so the approach slows near the target: speed 1.2 and a
  // 0.02 s frame give 0.024. Slerp caps it at 1, so a long frame lands on the target without
  // overshooting.
  transform()->SetPosition(
      Slerp(transform()->position(), target, std::abs(FollowSpeed * eng::Time::deltaTime)));
}

void CameraFollow::Snap() {
  if (eng::Transform* player = Player.get())
    transform()->SetPosition(player->position() + AddPosition);
}

}  // namespace vireon
