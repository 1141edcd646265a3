#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "engine/io/Log.h"

namespace eng {
namespace {

// Penetration below this is rounding, not contact.
constexpr float kSlop = 1e-6f;
// Seam probe: how far outside a face we look for a neighbouring box, and how close to that box
// the probe may be and still count as inside it (covers tile tops that differ by rounding).
constexpr float kProbeDistance = 2e-3f;
constexpr float kProbeTolerance = 1e-3f;
// A body in a corner needs one push per face; more than this means it is wedged.
constexpr int kMaxPushes = 4;
// Boxes reaching past this (world units) are kept out of the tree: float AABBs this far out
// have no precision left for contacts, and infinities would poison the tree's volumes.
constexpr btScalar kMaxCoordinate = 1e7f;
// Below this many leaves the top-down rebuild pairs leaves bottom-up, which is cubic in the
// count: Bullet's default of 128 made a rebuild of 100,000 tiles cost most of a second.
constexpr int kBottomUpLeaves = 8;
// How far around a moving body its neighbours are kept (see Impl::Near).
constexpr btScalar kNearMargin = 0.5f;
// The exact ray test's slack around the tree's, in world units.
constexpr btScalar kRaySlack = 0.05f;
constexpr std::uint32_t kNoSlot = ~std::uint32_t(0);

btVector3 Bt(glm::vec3 v) {
  return {v.x, v.y, v.z};
}
glm::vec3 Glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

// A pair seen touching in one step. Ordered so that two steps' lists can be diffed.
struct PairKey {
  std::uint32_t lo = 0, hi = 0;  // slots
  bool trigger = false;
  // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted comparison compares with 0 itself
  auto operator<=>(const PairKey&) const = default;
};

struct Body {
  BodyDesc desc;
  glm::vec3 pendingAcceleration{0.f};  // Force and Acceleration, used up by the next step
};

struct Collider {
  bool alive = false;
  bool enabled = true;
  std::uint32_t generation = 0;
  ColliderDesc desc;
  btVector3 halfExtents{0, 0, 0};                // world units
  btTransform box = btTransform::getIdentity();  // world transform of the box centre
  std::unique_ptr<btBoxShape> shape;
  btDbvtNode* leaf = nullptr;
  bool outOfRange = false;  // kept out of the tree, see kMaxCoordinate
  bool pending = false;     // placed, waiting in Impl::pending for its leaf
  std::optional<Body> body;

  bool dynamic() const { return body && !body->desc.isKinematic; }
};

// Contact of box a against box b: normal points from b toward a, depth > 0 is overlap.
struct Contact {
  bool hit = false;
  btVector3 normal{0, 0, 0};
  btScalar depth = 0;
  btVector3 centroid{0, 0, 0};  // mean of the contact points, on b's surface
};

class ContactCollector : public btDiscreteCollisionDetectorInterface::Result {
 public:
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3& normalOnB, const btVector3& point,
                       btScalar distance) override {
    sum_ += point;
    ++count_;
    if (!contact.hit || -distance > contact.depth) contact.depth = -distance;
    contact.normal = normalOnB;
    contact.hit = true;
  }
  Contact Finish() {
    if (count_ > 0) contact.centroid = sum_ / btScalar(count_);
    return contact;
  }
  Contact contact;

 private:
  btVector3 sum_{0, 0, 0};
  int count_ = 0;
};

Contact Measure(const btBoxShape& shapeA, const btTransform& a, const btBoxShape& shapeB,
                const btTransform& b) {
  btBoxBoxDetector detector(&shapeA, &shapeB);
  btDiscreteCollisionDetectorInterface::ClosestPointInput input;
  input.m_transformA = a;
  input.m_transformB = b;
  ContactCollector out;
  detector.getClosestPoints(input, out, nullptr);
  return out.Finish();
}

// Bullet's tree has no bulk build: leaves go in one by one, each walking down from the root.
// BuildTree makes the whole tree in one pass over its leaves (top-down, split at the median
// centre along the widest axis), allocating nodes as btDbvt does so that its own update and
// remove keep working on them.
struct BuildLeaf {
  btDbvtNode* node;
  btVector3 centre;
};

btDbvtNode* NewNode(btDbvtNode* parent) {
  auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
  node->parent = parent;
  return node;
}

btDbvtNode* BuildRange(BuildLeaf* first, BuildLeaf* last, btDbvtNode* parent) {
  if (last - first == 1) {
    first->node->parent = parent;
    return first->node;
  }
  btVector3 lo = first->centre, hi = first->centre;
  for (const BuildLeaf* l = first + 1; l != last; ++l) {
    lo.setMin(l->centre);
    hi.setMax(l->centre);
  }
  const int axis = (hi - lo).maxAxis();
  BuildLeaf* mid = first + (last - first) / 2;
  std::nth_element(first, mid, last, [axis](const BuildLeaf& a, const BuildLeaf& b) {
    return a.centre[axis] < b.centre[axis];
  });
  btDbvtNode* node = NewNode(parent);
  node->childs[0] = BuildRange(first, mid, node);
  node->childs[1] = BuildRange(mid, last, node);
  Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
  return node;
}

// Takes every leaf out of `tree` (its inner nodes freed) into `out`.
void TakeLeaves(btDbvt& tree, std::vector<BuildLeaf>& out) {
  if (!tree.m_root) return;
  std::vector<btDbvtNode*> stack{tree.m_root};
  while (!stack.empty()) {
    btDbvtNode* n = stack.back();
    stack.pop_back();
    if (n->isleaf()) {
      out.push_back({n, n->volume.Center()});
      continue;
    }
    stack.push_back(n->childs[1]);
    stack.push_back(n->childs[0]);
    btAlignedFree(n);
  }
  tree.m_root = nullptr;
  tree.m_leaves = 0;
}

class LeafCollector : public btDbvt::ICollide {
 public:
  explicit LeafCollector(std::vector<std::uint32_t>& out) : out_(out) {}
  void Process(const btDbvtNode* leaf) override {
    out_.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(leaf->data)));
  }

 private:
  std::vector<std::uint32_t>& out_;
};

}  // namespace

struct PhysicsWorld::Impl {
  WorldDesc world;
  std::vector<Collider> colliders;
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> bodies;  // slots carrying a body, ascending
  std::size_t liveCount = 0;
  btDbvt tree;
  btNodeStack stack;
  std::vector<std::uint32_t> candidates, probeCandidates;
  std::vector<PairKey> pairs, nextPairs, changed;
  std::vector<std::uint32_t> rayCandidates;
  std::vector<ContactEvent> events;
  std::size_t insertsSinceBuild = 0;   // leaves added since the tree was last rebuilt
  std::vector<std::uint32_t> pending;  // slots placed since the last query, without a leaf
  std::minstd_rand shuffle{20240601};  // fixed seed: the same scene builds the same tree
  std::vector<BuildLeaf> build;        // scratch of BuildAll

  // The leaves around one moving body (the line over its floor), in the order a walk of the
  // tree meets them. While no other leaf changes, the body's own queries filter this short list
  // instead of walking the whole tree: same leaves, same order. The body's own leaf moving does
  // not change the others' order (a moved leaf is taken out and put back beside another).
  struct Near {
    bool valid = false;
    std::uint32_t owner = kNoSlot;
    std::uint64_t seen = 0;  // treeChanges when last known to hold
    btDbvtVolume volume;
    std::vector<std::uint32_t> slots;  // without the owner
  } near;
  std::uint64_t treeChanges = 0;

  // Every change to the tree goes through here; `mover` is the slot whose leaf alone moved.
  void TreeChanged(std::uint32_t mover = kNoSlot) {
    const bool keep = near.valid && near.seen == treeChanges && near.owner == mover;
    ++treeChanges;
    if (keep) near.seen = treeChanges;
  }

  bool NearHolds(const btDbvtVolume& v) const {
    return near.valid && near.seen == treeChanges && near.volume.Contain(v);
  }

  // Colliders added in a batch (a level loading thousands of tiles in path order) get their
  // leaves when the tree is next asked, all at once. Inserted in path order each leaf would
  // walk down a deep, lopsided tree (quadratic in the level); in shuffled order the tree stays
  // shallow while it grows, and a top-down rebuild once the batch has landed makes it tight.
  void Flush() {
    std::size_t fresh = 0;
    for (std::uint32_t slot : pending) fresh += colliders[slot].pending ? 1 : 0;
    // A batch as large as an eighth of the tree (a scene's colliders): build it all at once.
    if (fresh >= 64 && fresh * 8 >= std::size_t(tree.m_leaves) + fresh) {
      BuildAll();
      return;
    }
    if (!pending.empty()) {
      std::shuffle(pending.begin(), pending.end(), shuffle);
      for (std::uint32_t slot : pending) {
        Collider& c = colliders[slot];
        if (!c.pending) continue;  // removed or disabled meanwhile
        c.pending = false;
        c.leaf = tree.insert(Bounds(c), reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot)));
        ++insertsSinceBuild;
        TreeChanged();
      }
      pending.clear();
    }
    if (insertsSinceBuild < 64 || insertsSinceBuild * 8 < std::size_t(tree.m_leaves)) return;
    tree.optimizeTopDown(kBottomUpLeaves);
    insertsSinceBuild = 0;
    TreeChanged();
  }

  void BuildAll() {
    build.clear();
    TakeLeaves(tree, build);
    for (std::uint32_t slot : pending) {
      Collider& c = colliders[slot];
      if (!c.pending) continue;  // removed or disabled meanwhile
      c.pending = false;
      btDbvtNode* leaf = NewNode(nullptr);
      leaf->volume = Bounds(c);
      leaf->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot));
      leaf->childs[1] = nullptr;
      c.leaf = leaf;
      build.push_back({leaf, leaf->volume.Center()});
    }
    pending.clear();
    if (!build.empty()) {
      tree.m_root = BuildRange(build.data(), build.data() + build.size(), nullptr);
      tree.m_leaves = static_cast<int>(build.size());
    }
    build.clear();
    insertsSinceBuild = 0;
    TreeChanged();
  }

  Collider* Find(ColliderId id) {
    if (id.index == 0 || id.index > colliders.size()) return nullptr;
    Collider& c = colliders[id.index - 1];
    return c.alive && c.generation == id.generation ? &c : nullptr;
  }
  const Collider* Find(ColliderId id) const { return const_cast<Impl*>(this)->Find(id); }

  ColliderId IdOf(std::uint32_t slot) const { return {slot + 1, colliders[slot].generation}; }

  static btDbvtVolume Bounds(const Collider& c, btScalar inflate = 0) {
    const btMatrix3x3& r = c.box.getBasis();
    const btVector3 he = c.halfExtents + btVector3(inflate, inflate, inflate);
    const btVector3 extent(r[0].absolute().dot(he), r[1].absolute().dot(he),
                           r[2].absolute().dot(he));
    return btDbvtVolume::FromCE(c.box.getOrigin(), extent);
  }

  static bool Reasonable(const btDbvtVolume& v) {
    for (int i = 0; i < 3; ++i) {
      const btScalar lo = v.Mins()[i], hi = v.Maxs()[i];
      if (!(lo >= -kMaxCoordinate && hi <= kMaxCoordinate && lo <= hi)) return false;
    }
    return true;
  }

  // Recomputes the box from the object's pose and moves its tree leaf.
  void Place(std::uint32_t slot) {
    Collider& c = colliders[slot];
    const Pose& p = c.desc.pose;
    const glm::vec3 he = glm::abs(c.desc.size * p.scale) * 0.5f;
    const glm::vec3 centre = p.position + p.rotation * (c.desc.center * p.scale);
    const btVector3 bhe = Bt(he);
    if (!c.shape || bhe != c.halfExtents) {
      c.shape = std::make_unique<btBoxShape>(bhe);
      c.halfExtents = bhe;
    }
    c.box.setOrigin(Bt(centre));
    c.box.setRotation(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w));
    btDbvtVolume bounds = Bounds(c);
    if (!c.enabled) return;
    if (!Reasonable(bounds)) {
      // Infinite or astronomically far boxes break the tree's arithmetic (NaN volumes, lost
      // leaves): such a collider takes no part until it is placed somewhere sane.
      if (!c.outOfRange)
        log::Warn("physics: a collider placed at ({}, {}, {}) is out of range; it is ignored",
                  p.position.x, p.position.y, p.position.z);
      c.outOfRange = true;
      Unplace(c);
      return;
    }
    c.outOfRange = false;
    if (c.leaf) {
      tree.update(c.leaf, bounds);
      TreeChanged(slot);
    } else if (!c.pending) {
      c.pending = true;
      pending.push_back(slot);
    }
  }

  void Unplace(Collider& c) {
    if (c.leaf) {
      tree.remove(c.leaf);
      TreeChanged();
    }
    c.leaf = nullptr;
    c.pending = false;
  }

  void Query(const btDbvtVolume& volume, std::vector<std::uint32_t>& out) {
    out.clear();
    LeafCollector collect(out);
    tree.collideTVNoStackAlloc(tree.m_root, volume, stack, collect);
  }

  // Query for a body's own box (or a probe by it): the same leaves in the same order, except
  // that the owner itself may be left out (every caller skips it).
  void QueryNear(std::uint32_t owner, const btDbvtVolume& volume, std::vector<std::uint32_t>& out) {
    if (!NearHolds(volume) || near.owner != owner) {
      const btVector3 m(kNearMargin, kNearMargin, kNearMargin);
      near.volume = btDbvtVolume::FromMM(volume.Mins() - m, volume.Maxs() + m);
      Query(near.volume, near.slots);
      std::erase(near.slots, owner);
      near.owner = owner;
      near.seen = treeChanges;
      near.valid = true;
    }
    out.clear();
    for (std::uint32_t k : near.slots) {
      if (Intersect(colliders[k].leaf->volume, volume)) out.push_back(k);
    }
  }

  // Pairs involving the slot end without messages.
  void ForgetPairs(std::uint32_t slot) {
    std::erase_if(pairs, [slot](const PairKey& k) { return k.lo == slot || k.hi == slot; });
  }

  void RebuildBodyList() {
    bodies.clear();
    for (std::uint32_t i = 0; i < colliders.size(); ++i) {
      if (colliders[i].alive && colliders[i].body) bodies.push_back(i);
    }
  }

  // A contact on a face that another solid box covers is an artefact of the seam between two
  // boxes (floor tiles), not a wall: the body is resting on both. Probe just outside the face
  // at the contact patch; if that point lies in another solid, the face is internal.
  bool IsInternalFace(std::uint32_t self, std::uint32_t other, const Contact& ct) {
    const Collider& o = colliders[other];
    const btVector3 localNormal = o.box.getBasis().transpose() * ct.normal;
    const int axis = localNormal.absolute().maxAxis();
    if (std::abs(localNormal[axis]) < 0.999f) return false;  // edge contact: a real corner
    btVector3 local = o.box.invXform(ct.centroid);
    local[axis] = localNormal[axis] > 0 ? o.halfExtents[axis] : -o.halfExtents[axis];
    const btVector3 probe = o.box(local) + ct.normal * kProbeDistance;
    QueryNear(
        self,
        btDbvtVolume::FromCE(probe, btVector3(kProbeTolerance, kProbeTolerance, kProbeTolerance)),
        probeCandidates);
    for (std::uint32_t k : probeCandidates) {
      const Collider& n = colliders[k];
      if (k == self || k == other || n.desc.isTrigger) continue;
      const btVector3 p = n.box.invXform(probe).absolute();
      const btVector3 limit =
          n.halfExtents + btVector3(kProbeTolerance, kProbeTolerance, kProbeTolerance);
      if (p.x() <= limit.x() && p.y() <= limit.y() && p.z() <= limit.z()) return true;
    }
    return false;
  }

  // Pushes a dynamic body out of the solids it overlaps, deepest first, and removes the
  // velocity into each contact (no bounce, no friction).
  void PushOut(std::uint32_t slot) {
    for (int push = 0; push < kMaxPushes; ++push) {
      Collider& c = colliders[slot];
      Contact best;
      QueryNear(slot, Bounds(c), candidates);
      for (std::uint32_t k : candidates) {
        const Collider& o = colliders[k];
        if (k == slot || o.desc.isTrigger) continue;
        const Contact ct = Measure(*c.shape, c.box, *o.shape, o.box);
        if (!ct.hit || ct.depth <= kSlop || (best.hit && ct.depth <= best.depth)) continue;
        if (IsInternalFace(slot, k, ct)) continue;
        best = ct;
      }
      if (!best.hit) return;
      Body& body = *c.body;
      const glm::vec3 n = Glm(best.normal);
      c.desc.pose.position += n * float(best.depth);
      const float into = glm::dot(body.desc.velocity, n);
      if (into < 0) body.desc.velocity -= n * into;
      Place(slot);
    }
  }

  void Integrate(std::uint32_t slot, float dt) {
    Collider& c = colliders[slot];
    Body& body = *c.body;
    glm::vec3 accel = body.pendingAcceleration;
    if (body.desc.useGravity) accel += world.gravity;
    body.pendingAcceleration = glm::vec3(0.f);
    body.desc.velocity += accel * dt;
    if (c.desc.isTrigger) {
      // A trigger body passes through everything.
      c.desc.pose.position += body.desc.velocity * dt;
      Place(slot);
      return;
    }
    // Substeps keep a fast body from passing through a thin floor.
    const float travel = glm::length(body.desc.velocity) * dt;
    const float smallest =
        2.f * std::min({c.halfExtents.x(), c.halfExtents.y(), c.halfExtents.z()});
    int steps = 1;
    if (smallest > 0 && travel > 0.25f * smallest) {
      steps = std::min(world.maxSubsteps, int(std::ceil(travel / (0.25f * smallest))));
    }
    const float h = dt / float(steps);
    for (int i = 0; i < steps; ++i) {
      colliders[slot].desc.pose.position += colliders[slot].body->desc.velocity * h;
      Place(slot);
      PushOut(slot);
    }
  }

  // Which pairs touch now, against what touched after the last step.
  void CollectPairs() {
    nextPairs.clear();
    const btScalar offset = world.contactOffset;
    for (std::uint32_t slot : bodies) {
      const Collider& c = colliders[slot];
      if (!c.enabled) continue;
      QueryNear(slot, Bounds(c, offset), candidates);
      const btBoxShape inflated(c.halfExtents + btVector3(offset, offset, offset));
      for (std::uint32_t k : candidates) {
        const Collider& o = colliders[k];
        if (k == slot) continue;
        const bool trigger = c.desc.isTrigger || o.desc.isTrigger;
        bool touching;
        if (trigger) {
          const Contact ct = Measure(*c.shape, c.box, *o.shape, o.box);
          touching = ct.hit && ct.depth > 0;
        } else {
          touching = Measure(inflated, c.box, *o.shape, o.box).hit;
        }
        if (touching) nextPairs.push_back({std::min(slot, k), std::max(slot, k), trigger});
      }
    }
    std::sort(nextPairs.begin(), nextPairs.end());
    nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end()), nextPairs.end());

    auto emit = [this](const PairKey& k, ContactType type) {
      events.push_back({type, IdOf(k.lo), IdOf(k.hi), colliders[k.lo].desc.userData,
                        colliders[k.hi].desc.userData});
    };
    changed.clear();
    std::set_difference(pairs.begin(), pairs.end(), nextPairs.begin(), nextPairs.end(),
                        std::back_inserter(changed));
    for (const PairKey& k : changed) {
      if (k.trigger) emit(k, ContactType::TriggerExit);
    }
    changed.clear();
    std::set_difference(nextPairs.begin(), nextPairs.end(), pairs.begin(), pairs.end(),
                        std::back_inserter(changed));
    for (const PairKey& k : changed) {
      emit(k, k.trigger ? ContactType::TriggerEnter : ContactType::CollisionEnter);
    }
    pairs.swap(nextPairs);
  }
};

PhysicsWorld::PhysicsWorld(const WorldDesc& desc) : impl_(std::make_unique<Impl>()) {
  impl_->world = desc;
}

PhysicsWorld::~PhysicsWorld() = default;

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc) {
  Impl& w = *impl_;
  std::uint32_t slot;
  if (!w.freeSlots.empty()) {
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(w.colliders.size());
    w.colliders.emplace_back();
  }
  Collider& c = w.colliders[slot];
  const std::uint32_t generation = c.generation + 1;
  c = Collider{};
  c.alive = true;
  c.generation = generation;
  c.desc = desc;
  w.Place(slot);
  ++w.liveCount;
  return w.IdOf(slot);
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
  Impl& w = *impl_;
  Collider* c = w.Find(id);
  if (!c) return;
  const std::uint32_t slot = id.index - 1;
  w.Unplace(*c);
  w.ForgetPairs(slot);
  const bool hadBody = c->body.has_value();
  const std::uint32_t generation = c->generation;
  *c = Collider{};
  c->generation = generation;
  w.freeSlots.push_back(slot);
  --w.liveCount;
  if (hadBody) w.RebuildBodyList();
}

bool PhysicsWorld::Contains(ColliderId id) const {
  return impl_->Find(id) != nullptr;
}

std::size_t PhysicsWorld::colliderCount() const {
  return impl_->liveCount;
}

void PhysicsWorld::SetPose(ColliderId id, const Pose& pose) {
  Collider* c = impl_->Find(id);
  if (!c || c->desc.pose == pose) return;
  c->desc.pose = pose;
  impl_->Place(id.index - 1);
}

Pose PhysicsWorld::GetPose(ColliderId id) const {
  const Collider* c = impl_->Find(id);
  return c ? c->desc.pose : Pose{};
}

void PhysicsWorld::SetBox(ColliderId id, glm::vec3 center, glm::vec3 size) {
  Collider* c = impl_->Find(id);
  if (!c || (c->desc.center == center && c->desc.size == size)) return;
  c->desc.center = center;
  c->desc.size = size;
  impl_->Place(id.index - 1);
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  if (Collider* c = impl_->Find(id)) c->desc.isTrigger = isTrigger;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
  const Collider* c = impl_->Find(id);
  return c && c->desc.isTrigger;
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
  Collider* c = impl_->Find(id);
  if (!c || c->enabled == enabled) return;
  c->enabled = enabled;
  if (enabled) {
    impl_->Place(id.index - 1);
  } else {
    impl_->Unplace(*c);
    impl_->ForgetPairs(id.index - 1);
  }
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
  const Collider* c = impl_->Find(id);
  return c && c->enabled;
}

void PhysicsWorld::SetUserData(ColliderId id, void* userData) {
  if (Collider* c = impl_->Find(id)) c->desc.userData = userData;
}

void PhysicsWorld::AttachBody(ColliderId id, const BodyDesc& desc) {
  Collider* c = impl_->Find(id);
  if (!c) return;
  c->body = Body{desc, glm::vec3(0.f)};
  if (desc.isKinematic) c->body->desc.velocity = glm::vec3(0.f);
  impl_->RebuildBodyList();
}

void PhysicsWorld::DetachBody(ColliderId id) {
  Collider* c = impl_->Find(id);
  if (!c || !c->body) return;
  c->body.reset();
  impl_->RebuildBodyList();
}

bool PhysicsWorld::HasBody(ColliderId id) const {
  const Collider* c = impl_->Find(id);
  return c && c->body;
}

void PhysicsWorld::SetKinematic(ColliderId id, bool kinematic) {
  Collider* c = impl_->Find(id);
  if (!c || !c->body) return;
  Body& b = *c->body;
  if (kinematic && !b.desc.isKinematic) {
    b.desc.velocity = glm::vec3(0.f);
    b.pendingAcceleration = glm::vec3(0.f);
  }
  b.desc.isKinematic = kinematic;
}

bool PhysicsWorld::IsKinematic(ColliderId id) const {
  const Collider* c = impl_->Find(id);
  return c && c->body && c->body->desc.isKinematic;
}

void PhysicsWorld::SetUseGravity(ColliderId id, bool useGravity) {
  Collider* c = impl_->Find(id);
  if (c && c->body) c->body->desc.useGravity = useGravity;
}

void PhysicsWorld::SetMass(ColliderId id, float mass) {
  Collider* c = impl_->Find(id);
  if (c && c->body) c->body->desc.mass = mass;
}

void PhysicsWorld::SetFreezeRotation(ColliderId id, bool freeze) {
  Collider* c = impl_->Find(id);
  if (c && c->body) c->body->desc.freezeRotation = freeze;
}

void PhysicsWorld::SetVelocity(ColliderId id, glm::vec3 velocity) {
  Collider* c = impl_->Find(id);
  if (c && c->body && !c->body->desc.isKinematic) c->body->desc.velocity = velocity;
}

glm::vec3 PhysicsWorld::GetVelocity(ColliderId id) const {
  const Collider* c = impl_->Find(id);
  return c && c->body ? c->body->desc.velocity : glm::vec3(0.f);
}

void PhysicsWorld::AddForce(ColliderId id, glm::vec3 force, ForceMode mode) {
  Collider* c = impl_->Find(id);
  if (!c || !c->body || c->body->desc.isKinematic) return;
  Body& b = *c->body;
  // A massless body would take an infinite push; treat it as weighing next to nothing.
  const float mass = std::max(b.desc.mass, 1e-6f);
  switch (mode) {
    case ForceMode::Force:
      b.pendingAcceleration += force / mass;
      break;
    case ForceMode::Acceleration:
      b.pendingAcceleration += force;
      break;
    case ForceMode::Impulse:
      b.desc.velocity += force / mass;
      break;
    case ForceMode::VelocityChange:
      b.desc.velocity += force;
      break;
  }
}

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  w.Flush();
  if (dt > 0) {
    for (std::uint32_t slot : w.bodies) {
      if (w.colliders[slot].enabled && w.colliders[slot].dynamic()) w.Integrate(slot, dt);
    }
  }
  w.CollectPairs();
}

std::span<const ContactEvent> PhysicsWorld::events() const {
  return impl_->events;
}

void PhysicsWorld::ClearEvents() {
  impl_->events.clear();
}

std::vector<RayHit> PhysicsWorld::RayCastAll(glm::vec3 origin, glm::vec3 direction,
                                             float maxDistance, bool hitTriggers) const {
  std::vector<RayHit> hits;
  const float length = glm::length(direction);
  impl_->Flush();
  if (!(length > 0) || !(maxDistance > 0) || !impl_->tree.m_root) return hits;
  const glm::vec3 dir = direction / length;
  std::vector<std::uint32_t>& found = impl_->rayCandidates;
  found.clear();
  LeafCollector collect(found);
  // The tree's test is strict at the far end; the exact test below decides the boundary.
  const float reach = maxDistance * 1.001f + 1e-3f;
  const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);
  const btVector3 slack(kRaySlack, kRaySlack, kRaySlack);
  Impl::Near& near = impl_->near;
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  if (impl_->NearHolds(btDbvtVolume::FromMM(lo - slack, hi + slack))) {
    // A short ray by the body (its ground ray): every leaf it can meet is the body's own or
    // near it. The leaf test is the tree's own; the hits are sorted below, so order is moot.
    btVector3 rayDir = to - from;
    rayDir.normalize();
    btVector3 inverse;
    for (int i = 0; i < 3; ++i)
      inverse[i] =
          rayDir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[i];
    const unsigned int signs[3] = {inverse[0] < 0.0, inverse[1] < 0.0, inverse[2] < 0.0};
    const btScalar lambdaMax = rayDir.dot(to - from);
    auto test = [&](std::uint32_t slot) {
      const btDbvtNode* leaf = impl_->colliders[slot].leaf;
      if (!leaf) return;
      const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
      btScalar tmin = 1.f;
      if (btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax)) found.push_back(slot);
    };
    for (std::uint32_t slot : near.slots) test(slot);
    if (near.owner != kNoSlot && near.owner < impl_->colliders.size()) test(near.owner);
  } else {
    btDbvt::rayTest(impl_->tree.m_root, from, to, collect);
  }

  for (std::uint32_t slot : found) {
    const Collider& c = impl_->colliders[slot];
    if (c.desc.isTrigger && !hitTriggers) continue;
    // Slab test in the box's own frame: exact for boxes.
    const btVector3 o = c.box.invXform(Bt(origin));
    const btVector3 d = c.box.getBasis().transpose() * Bt(dir);
    const btVector3& he = c.halfExtents;
    if (std::abs(o.x()) < he.x() && std::abs(o.y()) < he.y() && std::abs(o.z()) < he.z()) {
      continue;  // starts inside: not a hit
    }
    float tNear = -1e30f, tFar = 1e30f;
    int nearAxis = -1;
    float nearSign = 0;
    bool miss = false;
    for (int i = 0; i < 3 && !miss; ++i) {
      if (std::abs(d[i]) < 1e-12f) {
        miss = std::abs(o[i]) > he[i];
        continue;
      }
      float t1 = (-he[i] - o[i]) / d[i];
      float t2 = (he[i] - o[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      if (t1 > tNear) {
        tNear = t1;
        nearAxis = i;
        nearSign = d[i] > 0 ? -1.f : 1.f;
      }
      tFar = std::min(tFar, t2);
      miss = tNear > tFar;
    }
    if (miss || nearAxis < 0 || tNear < 0 || tNear > maxDistance) continue;
    btVector3 localNormal(0, 0, 0);
    localNormal[nearAxis] = nearSign;
    hits.push_back({impl_->IdOf(slot), c.desc.userData, tNear, origin + dir * tNear,
                    Glm(c.box.getBasis() * localNormal)});
  }
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider.index < b.collider.index;
  });
  return hits;
}

glm::vec3 PhysicsWorld::gravity() const {
  return impl_->world.gravity;
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  impl_->world.gravity = gravity;
}

}  // namespace eng
