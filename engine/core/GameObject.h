#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace eng {

class World;

/// A named scene object with a transform, components and an active flag. Created and destroyed
/// through its World; reach it from elsewhere through a Handle<GameObject>.
class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Names from the root down, "Root/Child/This": the path World::Find takes.
  std::string path() const;
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs Awake/OnEnable on the newly active subtree; deactivating runs OnDisable
  /// and stops its timed sequences.
  void SetActive(bool active);

  bool isStatic = false;  ///< never moves: systems may cache it
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  /// The scene this object's root belongs to.
  int sceneId() const;
  /// Destroy has been called; the object goes at the end of the frame.
  bool isDestroyed() const { return pendingDestroy_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
  }
  Component* GetComponentByType(std::string_view typeName) const;
  /// Searches this object and its descendants, depth first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Changes whenever a component is added to or removed from this object, and differs between
  /// any two objects: caches keyed on it never see a stale list.
  uint64_t componentStamp() const { return componentStamp_; }
  /// Changes whenever any object anywhere is created, destroyed, activated, deactivated,
  /// reparented, moved among its siblings, or gains or loses a component: a walk of the tree
  /// cached at one value still holds while it stays.
  static uint64_t treeVersion();
  /// Called by the places that change the tree (World, Transform).
  static void TreeChanged();

  /// Physics messages, delivered to live components only.
  void SendTriggerEnter(GameObject& other);
  void SendTriggerExit(GameObject& other);
  void SendCollisionEnter(GameObject& other);

 private:
  friend class World;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  void UpdateActiveInHierarchy();
  void ComponentsChanged();

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;
  bool attached_ = false;  // part of the world's live tree (false while a scene is being built)
  int sceneId_ = 0;        // meaningful on roots
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t componentStamp_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class T>
RefTarget MakeRefTarget() {
  RefTarget r;
  if constexpr (std::is_same_v<T, GameObject>) {
    r.resolve = &ResolveGameObject;
    r.accepts = &AcceptsGameObject;
  } else if constexpr (std::is_same_v<T, Transform>) {
    r.resolve = &ResolveTransform;
    r.accepts = &AcceptsTransform;
  } else {
    r.resolve = [](GameObject& go) -> Object* { return go.GetComponent<T>(); };
    r.accepts = [](Object* o) { return dynamic_cast<T*>(o) != nullptr; };
  }
  return r;
}

}  // namespace eng
