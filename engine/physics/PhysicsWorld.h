#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace eng {

/// Box colliders, rigid bodies, trigger/collision messages and ray casts.
///
/// Bullet's AABB tree finds candidates and its box-box detector measures contacts; bodies are
/// integrated here (gravity, velocity, push-out along contact normals, no friction, no
/// bounce). Contacts against faces that another solid box covers (the seams between floor
/// tiles) are ignored, so a body slides over a tiled floor as over one slab.
///
/// Only pairs where at least one side carries a body are ever tested: two colliders without a
/// body never report. Colliders that are never moved cost nothing per step.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(const WorldDesc& desc = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Adds a box collider at desc.pose. Returns its id.
  ColliderId AddCollider(const ColliderDesc& desc);
  /// Removes a collider (and its body). Pairs it was in end without an exit message.
  void RemoveCollider(ColliderId id);
  /// True while the id names a live collider.
  bool Contains(ColliderId id) const;
  std::size_t colliderCount() const;

  /// Moves the collider's object (code, tweens, parents). A body is teleported; its velocity
  /// is kept. Cheap when the pose is unchanged.
  void SetPose(ColliderId id, const Pose& pose);
  /// The object's pose, including where the body has moved it.
  Pose GetPose(ColliderId id) const;
  /// Changes the box (object-local centre and size).
  void SetBox(ColliderId id, glm::vec3 center, glm::vec3 size);
  void SetTrigger(ColliderId id, bool isTrigger);
  bool IsTrigger(ColliderId id) const;
  /// A disabled collider is out of the world: no contacts, no hits. Its pairs end silently.
  void SetEnabled(ColliderId id, bool enabled);
  bool IsEnabled(ColliderId id) const;
  void SetUserData(ColliderId id, void* userData);

  /// Gives the collider's object a rigid body (replacing any body it had).
  void AttachBody(ColliderId id, const BodyDesc& desc);
  void DetachBody(ColliderId id);
  bool HasBody(ColliderId id) const;
  /// Kinematic bodies do not fall or get pushed; switching to kinematic clears the velocity.
  void SetKinematic(ColliderId id, bool kinematic);
  bool IsKinematic(ColliderId id) const;
  void SetUseGravity(ColliderId id, bool useGravity);
  void SetMass(ColliderId id, float mass);
  void SetFreezeRotation(ColliderId id, bool freeze);
  /// Velocity in world units per second (ignored for kinematic bodies).
  void SetVelocity(ColliderId id, glm::vec3 velocity);
  glm::vec3 GetVelocity(ColliderId id) const;
  /// Pushes a body; see ForceMode for units.
  void AddForce(ColliderId id, glm::vec3 force, ForceMode mode = ForceMode::Force);

  /// Advances the world by dt seconds: bodies move, then messages for pairs that began or
  /// ended are appended to events().
  void Step(float dt);

  /// Messages since the last ClearEvents(), in order. Valid until the next Step or Clear.
  std::span<const ContactEvent> events() const;
  void ClearEvents();

  /// Every collider a ray crosses within maxDistance, nearest first. Colliders that contain
  /// the origin are not hit. direction need not be unit length.
  std::vector<RayHit> RayCastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                 bool hitTriggers = true) const;

  glm::vec3 gravity() const;
  void SetGravity(glm::vec3 gravity);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
