#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace eng {

/// A box-shaped collider on its object, following the object wherever code, tweens or parents
/// move it. A trigger reports enter/exit instead of blocking. Messages reach this object's
/// components only for pairs where at least one side has a Rigidbody.
class BoxCollider : public Component {
  ENG_COMPONENT(BoxCollider)
 public:
  glm::vec3 center{0.f};   ///< box centre, object-local units
  glm::vec3 size{1.f};     ///< full box size, object-local units (scaled by the object)
  bool isTrigger = false;  ///< reports OnTriggerEnter/Exit and never blocks bodies

  void Fields(FieldList& f) override { f("center", center)("size", size)("isTrigger", isTrigger); }

  void OnEnable() override;
  void OnDisable() override;

  /// This collider's id in the physics world while it is registered; invalid otherwise.
  ColliderId physicsId() const { return physicsId_; }

 private:
  friend class PhysicsSystem;
  ColliderId physicsId_;
};

}  // namespace eng
