/*
 * Keeps each object's local position, rotation and scale, and derives the world pose from the
 * parent chain. Setters change local values and call MarkDirty, which flags the whole subtree;
 * localToWorldMatrix rebuilds a flagged matrix when it is next asked for. World setters convert
 * into the parent's space and then use the local ones. Changes to the hierarchy keep parent_ and
 * children_ in step and report to GameObject and World.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

// The rightmost factor acts first: a vector is turned about Z, then X, then Y. QuatToEuler relies
// on this order.
glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float a) {
  // fmod keeps the sign, so -450 becomes -90 and then 270.
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0;  // -0.0001 wraps to 0, not 359.9999
  return a;
}
}  // namespace

glm::vec3 QuatToEuler(const glm::quat& q) {
  // R = Ry * Rx * Rz; glm matrices are m[column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // With this order the element is -sin(x), so x lies between -90 and 90 before wrapping; a pitch
  // of -30 comes out as 330.
  const float r12 = m[2][1];
  float x, y, z;
  const float sx = std::clamp(-r12, -1.0f, 1.0f);
  x = std::asin(sx);
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the remaining turn into Y.
    z = 0;
    // Near x = 90 or -90, Y and Z turn about the same axis and only their combination can be
    // recovered: (90, 30, 10) comes back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

namespace {
uint64_t gStaticMoves = 0;
}  // namespace

uint64_t Transform::staticMoves() {
  return gStaticMoves;
}

void Transform::MarkDirty() {
  // Counts marks, not moves: reparenting a static object with its world pose kept adds four, plus
  // those of static descendants.
  if (gameObject_->isStatic) ++gStaticMoves;
  hasChanged = true;
  dirty_ = true;
  ++version_;
  // No early exit when already dirty, since hasChanged and version_ must still be updated below.
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

glm::vec3 Transform::localEulerAngles() const {
  return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
  SetLocalRotation(EulerToQuat(d));
}

void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkDirty();
}

// Scale applies first, then rotation, then translation. The recursion refreshes dirty ancestors
// first; a clean matrix relies on MarkDirty having reached every descendant of a changed
// transform.
const glm::mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

glm::vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return glm::vec3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(const glm::vec3& p) {
  if (!parent_) {
    SetLocalPosition(p);
  } else {
    SetLocalPosition(glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
  }
}

// Multiplies local rotations up the chain and leaves scale out, so a scaled or mirrored parent
// does not distort the result.
glm::quat Transform::rotation() const {
  glm::quat q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const glm::quat& q) {
  if (!parent_) {
    SetLocalRotation(q);
  } else {
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
  }
}

glm::vec3 Transform::eulerAngles() const {
  return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
  SetRotation(EulerToQuat(d));
}

// A per-axis product that ignores rotations, so it is only approximate when a rotated child sits
// under a non-uniform scale.
glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

// A local delta is turned but not scaled: at a yaw of 90, (0,0,1) moves one world unit along +X.
void Transform::Translate(const glm::vec3& delta, bool local) {
  SetPosition(position() + (local ? rotation() * delta : delta));
}

void Transform::Rotate(const glm::vec3& degrees) {
  SetLocalRotation(localRotation_ * EulerToQuat(degrees));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // Our forward is +Z; glm::quatLookAtLH builds exactly that frame.
  SetRotation(glm::quatLookAtLH(dir, up));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Leaves the cached matrix and the world's root list untouched; SetParent takes care of both
// afterwards.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
  GameObject::TreeChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose must be read while the old parent is still linked.
  const glm::vec3 pos = position();
  const glm::quat rot = rotation();
  const glm::vec3 scale = lossyScale();
  const bool wasRoot = parent_ == nullptr;
  DetachFromParent();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
  }
  GameObject::TreeChanged();
  gameObject_->world().OnReparented(*gameObject_, wasRoot);
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
    // A mirrored (negative) parent scale keeps its sign; only a vanishing one is clamped.
    for (int i = 0; i < 3; ++i)
      if (std::abs(ps[i]) < 1e-6f) ps[i] = std::copysign(1e-6f, ps[i]);
    // World scale 2 under a parent of scale 4 gives a local scale of 0.5.
    SetLocalScale(scale / ps);
  }
  // Needed even when local values were kept, because the cached matrix still reflects the old
  // parent.
  MarkDirty();
  gameObject_->UpdateActiveInHierarchy();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return gameObject_->world().RootSiblingIndex(*gameObject_);
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) {
    gameObject_->world().SetRootSiblingIndex(*gameObject_, index);
    return;
  }
  auto& sib = parent_->children_;
  // Removed before inserting, so the index counts the other siblings: moving A to 1 in A, B, C
  // gives B, A, C.
  sib.erase(std::find(sib.begin(), sib.end(), this));
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
  GameObject::TreeChanged();
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

// Empty parts are skipped, so "/A//B" equals "A/B" and an empty path returns this transform. The
// first child with a matching name is taken, without trying later namesakes.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* c : t->children_) {
      if (c->gameObject_->name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

}  // namespace eng
