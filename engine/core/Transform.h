#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"

namespace eng {

class GameObject;

/// Position, rotation and scale of a GameObject relative to its parent, with ordered children.
/// World units; Euler angles in degrees applied Z, then X, then Y; left-handed, Y up, +Z forward.
class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}

  GameObject& gameObject() const { return *gameObject_; }

  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }

  /// Moves by `delta`, in world space (or in own space when `local`).
  void Translate(const glm::vec3& delta, bool local = false);
  /// Rotates by Euler degrees about own axes.
  void Rotate(const glm::vec3& degrees);
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& up = glm::vec3(0, 1, 0));

  Transform* parent() const { return parent_; }
  /// Reparents; keeps the world pose when `worldPositionStays`, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  bool IsChildOf(const Transform* ancestor) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  /// Finds a descendant by a path of child names ("Panel/Button/Text"); nullptr if absent.
  Transform* Find(std::string_view path) const;

  /// Set whenever this transform or an ancestor changed; systems may clear it.
  bool hasChanged = true;
  /// Moves on whenever this transform or an ancestor changes: a system that read the world
  /// matrix at one value need not read it again while it stays (one compare, no matrix).
  uint32_t version() const { return version_; }

  /// Counts changes to transforms of objects marked static (their own or an ancestor's).
  /// Systems that keep static poses between frames read them again when it moves.
  static uint64_t staticMoves();

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool dirty_ = true;
  uint32_t version_ = 0;
};

/// Euler degrees (applied Z, X, Y) to a quaternion and back; angles come back in [0, 360).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace eng
