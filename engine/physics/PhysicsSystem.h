#pragma once

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

class BoxCollider;
class FrameLoop;
class GameObject;
class Rigidbody;
class World;

/// Runs the physics of one World in the frame loop's physics phase: each fixed step it copies
/// object transforms and component fields into the PhysicsWorld, steps it, writes bodies'
/// positions and velocities back, and sends OnTriggerEnter/OnTriggerExit/OnCollisionEnter to
/// both objects of each pair (live components of active objects only).
class PhysicsSystem {
 public:
  /// Picks up the BoxColliders already live in `world`. One system per world.
  explicit PhysicsSystem(World& world, const WorldDesc& desc = {});
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// The system of `world`, or nullptr.
  static PhysicsSystem* Of(const World& world);
  /// Makes "BoxCollider" and "Rigidbody" loadable from scene files.
  static void RegisterComponents();

  /// Hooks Simulate(Time::deltaTime) into the loop's physics phase. Returns the hook id.
  int Install(FrameLoop& loop);
  /// Runs as many fixed steps as `deltaTime` seconds hold (carrying the rest to the next
  /// frame; at most maxStepsPerFrame).
  void Simulate(float deltaTime);
  /// One fixed step of `dt` seconds: sync, step, write back, send messages.
  void Step(float dt);

  float fixedDeltaTime;      ///< seconds per physics step; Time::fixedDeltaTime at creation
  int maxStepsPerFrame = 8;  ///< a long frame's excess time is dropped

  /// Every collider a ray crosses within maxDistance, nearest first, with its object.
  struct Hit {
    GameObject* gameObject = nullptr;
    BoxCollider* collider = nullptr;
    float distance = 0.f;   ///< world units
    glm::vec3 point{0.f};   ///< world point
    glm::vec3 normal{0.f};  ///< facing the origin
  };
  /// Casts against colliders as they are now (moved objects are synced first). Colliders
  /// holding the origin are not hit.
  std::vector<Hit> RayCastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                              bool hitTriggers = true);

  PhysicsWorld& physicsWorld() { return physics_; }

  // Called by the components.
  void Register(BoxCollider& collider);
  void Unregister(BoxCollider& collider);
  void BodyChanged(GameObject& go);

 private:
  struct Entry;
  Entry* EntryOf(ColliderId id);
  void Sync(bool fields);
  void SyncFields(Entry& e);
  void WriteBack();
  void Dispatch();
  void RebuildLists();
  void AddWatch(std::uint32_t slot);
  void DropWatch(std::uint32_t slot);

  World& world_;
  PhysicsWorld physics_;
  std::vector<Entry> entries_;  // by collider slot
  struct Watch;
  std::vector<Watch> moving_;          // colliders read every step (not marked static)
  std::vector<std::uint32_t> bodies_;  // slots carrying a body
  bool listsDirty_ = false;
  float accumulator_ = 0.f;
};

}  // namespace eng
