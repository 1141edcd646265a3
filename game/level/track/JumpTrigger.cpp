/*
 * Handles a line entering the pad in a fixed order: correct the heading, mark the line as flying,
 * then push its body upward.
 */
#include "game/level/track/JumpTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/LineController.h"

namespace vireon {

void JumpTrigger::OnTriggerEnter(eng::GameObject& other) {
  auto* line = other.GetComponent<LineController>();
  if (!line) return;
  if (line->mainObjects.Forward.y != JumpRotate) line->ChangeDirection();
  line->lineStatus = LineController::LineStatus::Fly;
  // The line's own rigidbody handle comes first, with the entering object's component as fallback.
  // VelocityChange ignores mass, so JumpPower is a speed.
  eng::Rigidbody* body = line->rigidbody.get();
  if (!body) body = other.GetComponent<eng::Rigidbody>();
  if (body) body->AddForce(glm::vec3(0, JumpPower, 0), eng::ForceMode::VelocityChange);
}

}  // namespace vireon
