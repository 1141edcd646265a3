#pragma once
#include <cstddef>

#include "engine/core/Coroutine.h"
#include "engine/core/FieldList.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;
class World;

/// Behaviour attached to a GameObject. Lifecycle, in order: Awake (first activation), OnEnable,
/// Start (before the first Update), Update, LateUpdate, OnDisable, OnDestroy (end of the frame
/// in which it was destroyed). Nothing is called after Destroy. Declare the type with
/// ENG_COMPONENT(Name) and the serialised fields in Fields().
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  virtual const char* typeName() const = 0;
  /// Declares the fields that scenes load, Instantiate copies and the driver dumps. Called
  /// once per type, to build its FieldTable: declare members only, unconditionally.
  virtual void Fields(FieldList& f) {}
  /// The type's fields, read at this Component's address (see FieldInfo::At).
  virtual const FieldTable& fieldTable() const = 0;
  /// Brings declared fields that mirror live state up to date before they are read or loaded
  /// into (a dump or a copy shows the state as it is now).
  virtual void SyncFields() {}
  /// A scene file or template has just written its fields (before Awake).
  virtual void FieldsLoaded() {}

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;

  /// Starts a timed sequence owned by this component: it runs until its first wait now, and is
  /// stopped when the component is disabled, its object deactivated or destroyed. Returns an id.
  int StartCoroutine(Coroutine c);
  void StopCoroutine(int id);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  /// Overrides must not call these: the base versions tell the world the type has no per-frame
  /// work, and it stops calling them (most components of a level never update).
  virtual void Update() { wantsUpdate_ = false; }
  virtual void LateUpdate() { wantsLateUpdate_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(GameObject& other) {}
  virtual void OnTriggerExit(GameObject& other) {}
  virtual void OnCollisionEnter(GameObject& other) {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable has run and OnDisable has not
  bool destroyed_ = false;
  bool wantsUpdate_ = true;
  bool wantsLateUpdate_ = true;
  size_t updateSlot_ = static_cast<size_t>(-1);
  size_t lateSlot_ = static_cast<size_t>(-1);
  size_t startSlot_ = static_cast<size_t>(-1);  // in the world's start list, while waiting
};

}  // namespace eng

/// Declares a component type's name (the name scene files use).
#define ENG_COMPONENT(T)                                 \
 public:                                                 \
  static constexpr const char* kTypeName = #T;           \
  const char* typeName() const override {                \
    return kTypeName;                                    \
  }                                                      \
  const ::eng::FieldTable& fieldTable() const override { \
    return ::eng::FieldTable::Of<T>(*this);              \
  }
