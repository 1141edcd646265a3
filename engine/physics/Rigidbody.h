#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {

/// Makes its object a moving body: gravity, velocity and being stopped by solid colliders.
/// Needs a BoxCollider on the same object (the body's shape). Fields are read by the physics
/// step every fixed step, so code may set them directly (`rb->isKinematic = false`).
class Rigidbody : public Component {
  ENG_COMPONENT(Rigidbody)
 public:
  float mass = 1.f;             ///< kilograms
  bool useGravity = true;       ///< falls under world gravity while not kinematic
  bool isKinematic = false;     ///< moved by code only; switching it on stops the body
  bool freezeRotation = false;  ///< contacts never turn bodies here; kept for scene data
  glm::vec3 velocity{0.f};      ///< world units per second, written back after each step

  void Fields(FieldList& f) override {
    f("mass", mass)("useGravity", useGravity)("isKinematic", isKinematic)(
        "freezeRotation", freezeRotation)("velocity", velocity);
  }

  /// Pushes the body. VelocityChange (units/s) and Impulse (N·s) act at once on `velocity`;
  /// Force (N) and Acceleration (units/s²) act over the next physics step.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  glm::vec3 pendingForce_{0.f};         // newtons for the next step
  glm::vec3 pendingAcceleration_{0.f};  // units/s² for the next step
};

}  // namespace eng
