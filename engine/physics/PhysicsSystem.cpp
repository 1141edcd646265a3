#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

std::map<const World*, PhysicsSystem*>& Systems() {
  static std::map<const World*, PhysicsSystem*> systems;
  return systems;
}

// Moving colliders an in-place list change may shift before a rebuild is the cheaper way.
constexpr std::ptrdiff_t kShiftLimit = 256;

Pose PoseOf(const Transform& t) {
  return Pose{t.position(), t.rotation(), t.lossyScale()};
}

}  // namespace

// What the physics world was last told about one collider, to push only changes. The raw
// pointers are safe: every way an object or component goes away runs OnDisable first, which
// unregisters it. Messages still go through handles, since handlers may destroy things.
struct PhysicsSystem::Entry {
  ColliderId id;  // invalid: free slot
  Transform* transform = nullptr;
  BoxCollider* collider = nullptr;
  Rigidbody* body = nullptr;
  Handle<GameObject> object;
  bool fixed = false;  // object marked static: its pose is read once
  bool isTrigger = false;
  bool kinematic = false;
  std::uint32_t watch = 0;    // index in moving_ when not fixed
  glm::mat4 matrix{0.f};      // as registered; moving_ holds the live copy
  std::uint32_t version = 0;  // the transform's version that matrix was read at
  glm::vec3 center{0.f}, size{1.f};
};

// The per-step pose check packed tight: thousands of these are compared every step.
struct PhysicsSystem::Watch {
  const Transform* transform;
  std::uint32_t slot;
  std::uint32_t version;  // the transform's, when matrix was read: unchanged, nothing to read
  glm::mat4 matrix;
};

PhysicsSystem::PhysicsSystem(World& world, const WorldDesc& desc)
    : fixedDeltaTime(Time::fixedDeltaTime), world_(world), physics_(desc) {
  PhysicsSystem*& slot = Systems()[&world];
  if (slot) log::Warn("physics: a second system for one world replaces the first");
  slot = this;
  for (GameObject* root : world.Roots()) {
    for (BoxCollider* c : root->GetComponentsInChildren<BoxCollider>()) {
      if (c->isActiveAndEnabled()) Register(*c);
    }
  }
}

PhysicsSystem::~PhysicsSystem() {
  for (Entry& e : entries_) {
    if (e.collider) e.collider->physicsId_ = {};
  }
  auto it = Systems().find(&world_);
  if (it != Systems().end() && it->second == this) Systems().erase(it);
}

PhysicsSystem* PhysicsSystem::Of(const World& world) {
  auto it = Systems().find(&world);
  return it == Systems().end() ? nullptr : it->second;
}

void PhysicsSystem::RegisterComponents() {
  ComponentRegistry::Get().Register<BoxCollider>();
  ComponentRegistry::Get().Register<Rigidbody>();
}

int PhysicsSystem::Install(FrameLoop& loop) {
  return loop.Add(FrameLoop::Phase::Physics, [this] { Simulate(Time::deltaTime); });
}

PhysicsSystem::Entry* PhysicsSystem::EntryOf(ColliderId id) {
  if (id.index == 0 || id.index > entries_.size()) return nullptr;
  Entry& e = entries_[id.index - 1];
  return e.id == id ? &e : nullptr;
}

void PhysicsSystem::Register(BoxCollider& collider) {
  if (collider.physicsId_.valid()) return;
  GameObject& go = *collider.gameObject();
  ColliderDesc desc;
  desc.center = collider.center;
  desc.size = collider.size;
  desc.isTrigger = collider.isTrigger;
  desc.pose = PoseOf(go.transform());
  const ColliderId id = physics_.AddCollider(desc);
  collider.physicsId_ = id;
  if (entries_.size() < id.index) entries_.resize(id.index);
  Entry& e = entries_[id.index - 1];
  e = Entry{};
  e.id = id;
  e.transform = &go.transform();
  e.collider = &collider;
  e.object = &go;
  e.fixed = go.isStatic;
  e.matrix = go.transform().localToWorldMatrix();
  e.version = go.transform().version();
  e.center = collider.center;
  e.size = collider.size;
  e.isTrigger = collider.isTrigger;
  // A static collider joins neither list: a level switching pickups and volumes on and off
  // costs no rebuild of them. A moving one takes its place in the list (slot order), so a
  // large level's colliders are not walked for it.
  if (!e.fixed) AddWatch(id.index - 1);
  BodyChanged(go);
}

void PhysicsSystem::AddWatch(std::uint32_t slot) {
  if (listsDirty_) return;  // the rebuild puts it in
  Entry& e = entries_[slot];
  auto at = std::lower_bound(moving_.begin(), moving_.end(), slot,
                             [](const Watch& w, std::uint32_t s) { return w.slot < s; });
  // Far from the end (a large unmarked level loading into freed slots), one rebuild for the
  // whole batch is cheaper than shifting the list for each.
  if (moving_.end() - at > kShiftLimit) {
    listsDirty_ = true;
    return;
  }
  const auto from = static_cast<std::uint32_t>(at - moving_.begin());
  moving_.insert(at, Watch{e.transform, slot, e.version, e.matrix});
  for (std::uint32_t k = from; k < moving_.size(); ++k) entries_[moving_[k].slot].watch = k;
}

void PhysicsSystem::DropWatch(std::uint32_t slot) {
  if (listsDirty_) return;  // the rebuild leaves it out
  const std::uint32_t from = entries_[slot].watch;
  if (moving_.size() - from > std::size_t(kShiftLimit)) {
    listsDirty_ = true;  // as above: an unmarked level unloading
    return;
  }
  moving_.erase(moving_.begin() + from);
  for (std::uint32_t k = from; k < moving_.size(); ++k) entries_[moving_[k].slot].watch = k;
}

void PhysicsSystem::Unregister(BoxCollider& collider) {
  Entry* e = EntryOf(collider.physicsId_);
  if (!e) return;
  physics_.RemoveCollider(e->id);
  if (e->body) {
    listsDirty_ = true;
  } else if (!e->fixed) {
    DropWatch(e->id.index - 1);
  }
  *e = Entry{};
  collider.physicsId_ = {};
}

void PhysicsSystem::BodyChanged(GameObject& go) {
  // The body rides on the object's first live collider.
  // Walked in place (no lists made): every collider of a level passes here as it loads.
  BoxCollider* collider = nullptr;
  for (const auto& c : go.components()) {
    auto* box = dynamic_cast<BoxCollider*>(c.get());
    if (box && !c->isDestroyed() && box->physicsId_.valid()) {
      collider = box;
      break;
    }
  }
  if (!collider) return;
  Entry& e = *EntryOf(collider->physicsId_);
  Rigidbody* body = nullptr;
  for (const auto& c : go.components()) {
    auto* rb = dynamic_cast<Rigidbody*>(c.get());
    if (rb && !c->isDestroyed() && rb->isActiveAndEnabled()) {
      body = rb;
      break;
    }
  }
  if (body == e.body) return;
  e.body = body;
  listsDirty_ = true;  // the body list, and a fixed collider with a body joins the moving one
  if (!body) {
    physics_.DetachBody(e.id);
    return;
  }
  e.fixed = false;  // a body moves whatever the object's mark says
  e.kinematic = body->isKinematic;
  physics_.AttachBody(e.id, BodyDesc{body->mass, body->useGravity, body->isKinematic,
                                     body->freezeRotation, body->velocity});
}

void PhysicsSystem::SyncFields(Entry& e) {
  BoxCollider* c = e.collider;
  if (c->center != e.center || c->size != e.size) {
    e.center = c->center;
    e.size = c->size;
    physics_.SetBox(e.id, c->center, c->size);
  }
  if (c->isTrigger != e.isTrigger) {
    e.isTrigger = c->isTrigger;
    physics_.SetTrigger(e.id, c->isTrigger);
  }
  Rigidbody* rb = e.body;
  if (!rb) return;
  if (rb->isKinematic != e.kinematic) {
    e.kinematic = rb->isKinematic;
    physics_.SetKinematic(e.id, rb->isKinematic);
    if (rb->isKinematic) rb->velocity = glm::vec3(0.f);
  }
  physics_.SetUseGravity(e.id, rb->useGravity);
  physics_.SetMass(e.id, rb->mass);
  physics_.SetFreezeRotation(e.id, rb->freezeRotation);
  physics_.SetVelocity(e.id, rb->velocity);
  if (rb->pendingForce_ != glm::vec3(0.f)) physics_.AddForce(e.id, rb->pendingForce_);
  if (rb->pendingAcceleration_ != glm::vec3(0.f)) {
    physics_.AddForce(e.id, rb->pendingAcceleration_, ForceMode::Acceleration);
  }
  rb->pendingForce_ = rb->pendingAcceleration_ = glm::vec3(0.f);
}

void PhysicsSystem::RebuildLists() {
  // Keep what was last pushed for colliders that stay on the list.
  for (const Watch& w : moving_) {
    Entry& e = entries_[w.slot];
    if (e.id.valid() && e.transform == w.transform) {
      e.matrix = w.matrix;
      e.version = w.version;
    }
  }
  moving_.clear();
  bodies_.clear();
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    Entry& e = entries_[slot];
    if (!e.id.valid()) continue;
    if (!e.fixed) {
      e.watch = static_cast<std::uint32_t>(moving_.size());
      moving_.push_back({e.transform, slot, e.version, e.matrix});
    }
    if (e.body) bodies_.push_back(slot);
  }
  listsDirty_ = false;
}

void PhysicsSystem::Sync(bool fields) {
  if (listsDirty_) RebuildLists();
  for (Watch& w : moving_) {
    if (w.transform->version() == w.version) continue;
    w.version = w.transform->version();
    const glm::mat4& m = w.transform->localToWorldMatrix();
    if (m != w.matrix) {
      w.matrix = m;
      physics_.SetPose(entries_[w.slot].id, PoseOf(*w.transform));
    }
  }
  if (!fields) return;
  for (Watch& w : moving_) SyncFields(entries_[w.slot]);
}

void PhysicsSystem::WriteBack() {
  if (listsDirty_) RebuildLists();
  for (std::uint32_t slot : bodies_) {
    Entry& e = entries_[slot];
    if (e.body->isKinematic) continue;
    e.body->velocity = physics_.GetVelocity(e.id);
    // A resting body leaves its transform alone, so nothing downstream sees it as moved.
    const glm::vec3 position = physics_.GetPose(e.id).position;
    if (position == e.transform->position()) continue;
    e.transform->SetPosition(position);
    moving_[e.watch].matrix = e.transform->localToWorldMatrix();
    moving_[e.watch].version = e.transform->version();
  }
}

void PhysicsSystem::Dispatch() {
  if (physics_.events().empty()) return;
  // Handlers may disable colliders or destroy objects: take handles to every pair first and
  // check them before each message.
  struct Message {
    ContactType type;
    Handle<GameObject> a, b;
  };
  std::vector<Message> messages;
  messages.reserve(physics_.events().size());
  for (const ContactEvent& ev : physics_.events()) {
    Entry* a = EntryOf(ev.a);
    Entry* b = EntryOf(ev.b);
    if (a && b) messages.push_back({ev.type, a->object, b->object});
  }
  physics_.ClearEvents();
  auto send = [](ContactType type, GameObject& to, GameObject& other) {
    switch (type) {
      case ContactType::TriggerEnter:
        to.SendTriggerEnter(other);
        break;
      case ContactType::TriggerExit:
        to.SendTriggerExit(other);
        break;
      case ContactType::CollisionEnter:
        to.SendCollisionEnter(other);
        break;
    }
  };
  for (const Message& m : messages) {
    if (m.a.get() && m.b.get()) send(m.type, *m.a.get(), *m.b.get());
    if (m.a.get() && m.b.get()) send(m.type, *m.b.get(), *m.a.get());
  }
}

void PhysicsSystem::Step(float dt) {
  Sync(true);
  physics_.Step(dt);
  WriteBack();
  Dispatch();
}

void PhysicsSystem::Simulate(float deltaTime) {
  accumulator_ += deltaTime;
  int steps = 0;
  // The tolerance keeps a 1/60 s frame from missing its 1/60 s step to rounding.
  while (accumulator_ >= fixedDeltaTime - 1e-6f && steps < maxStepsPerFrame) {
    accumulator_ = std::max(0.f, accumulator_ - fixedDeltaTime);
    Step(fixedDeltaTime);
    ++steps;
  }
  if (steps == maxStepsPerFrame) accumulator_ = 0.f;
}

std::vector<PhysicsSystem::Hit> PhysicsSystem::RayCastAll(glm::vec3 origin, glm::vec3 direction,
                                                          float maxDistance, bool hitTriggers) {
  Sync(false);
  std::vector<Hit> hits;
  for (const RayHit& h : physics_.RayCastAll(origin, direction, maxDistance, hitTriggers)) {
    Entry* e = EntryOf(h.collider);
    if (!e) continue;
    hits.push_back({&e->transform->gameObject(), e->collider, h.distance, h.point, h.normal});
  }
  return hits;
}

}  // namespace eng
