/*
 * Sorts a push into two paths: Force and Acceleration add up in pending fields, while Impulse and
 * VelocityChange alter velocity at once.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
  if (isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      pendingAcceleration_ += force;
      break;
    case ForceMode::Impulse:
      // Masses below 1e-6 are raised to it, so zero never divides; impulse 3 on mass 2 adds 1.5.
      velocity += force / std::max(mass, 1e-6f);
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void Rigidbody::OnEnable() {
  if (PhysicsSystem* physics = PhysicsSystem::Of(world())) physics->BodyChanged(*gameObject());
}

void Rigidbody::OnDisable() {
  if (PhysicsSystem* physics = PhysicsSystem::Of(world())) physics->BodyChanged(*gameObject());
}

}  // namespace eng
