#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace eng {

/// Names one collider of a PhysicsWorld. Stays invalid once the collider is removed, even if
/// its slot is reused (the generation differs).
struct ColliderId {
  std::uint32_t index = 0;       ///< slot + 1; 0 means "none"
  std::uint32_t generation = 0;  ///< bumped each time the slot is reused

  bool valid() const { return index != 0; }
  friend bool operator==(const ColliderId&, const ColliderId&) = default;
};

/// World pose of the object a collider belongs to.
struct Pose {
  glm::vec3 position{0.f};                 ///< world units
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};  ///< world rotation
  glm::vec3 scale{1.f};                    ///< world (lossy) scale of the object
  friend bool operator==(const Pose&, const Pose&) = default;
};

/// A box collider, described in its object's local space.
struct ColliderDesc {
  glm::vec3 center{0.f};     ///< box centre, object-local units (scaled with the object)
  glm::vec3 size{1.f};       ///< full box size, object-local units
  bool isTrigger = false;    ///< overlaps report trigger messages and never push bodies
  Pose pose;                 ///< where the object is now
  void* userData = nullptr;  ///< handed back in events and ray hits; not owned
};

/// A rigid body riding on a collider's object.
struct BodyDesc {
  float mass = 1.f;            ///< kilograms; used by Force and Impulse
  bool useGravity = true;      ///< world gravity applies while not kinematic
  bool isKinematic = false;    ///< moved by code only; still reports messages
  bool freezeRotation = true;  ///< contacts never turn the body (always true in this world)
  glm::vec3 velocity{0.f};     ///< world units per second
};

/// How AddForce treats its vector.
enum class ForceMode {
  Force,           ///< newtons, spread over the next step
  Acceleration,    ///< units/s², spread over the next step, mass ignored
  Impulse,         ///< newton-seconds, applied now
  VelocityChange,  ///< units/s, applied now, mass ignored
};

enum class ContactType { TriggerEnter, TriggerExit, CollisionEnter };

/// One pair's message. Both sides are to be told: `a` hears about `b` and `b` about `a`.
struct ContactEvent {
  ContactType type = ContactType::TriggerEnter;
  ColliderId a, b;
  void* userA = nullptr;  ///< userData of a
  void* userB = nullptr;  ///< userData of b
};

/// One hit of a ray cast.
struct RayHit {
  ColliderId collider;
  void* userData = nullptr;
  float distance = 0.f;   ///< world units from the ray origin
  glm::vec3 point{0.f};   ///< world point on the box surface
  glm::vec3 normal{0.f};  ///< surface normal at the point, facing the ray origin
};

/// World-wide settings.
struct WorldDesc {
  glm::vec3 gravity{0.f, -9.81f, 0.f};  ///< units/s²
  float contactOffset = 0.01f;          ///< solids this close to a body count as touching (units)
  int maxSubsteps = 16;  ///< fast bodies move at most a quarter of their size per substep
};

}  // namespace eng
