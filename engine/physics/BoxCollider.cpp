#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

// No physics system yet: the system picks up live colliders when it is created.
void BoxCollider::OnEnable() {
  if (PhysicsSystem* physics = PhysicsSystem::Of(world())) physics->Register(*this);
}

void BoxCollider::OnDisable() {
  if (PhysicsSystem* physics = PhysicsSystem::Of(world())) physics->Unregister(*this);
}

}  // namespace eng
