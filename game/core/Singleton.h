#pragma once
// Base of the long-lived services that SDKManager adds to its root object: one instance per
// service type, with an initialise and a release hook. A service still declares its own
// ENG_COMPONENT(Name).
#include "engine/core/Component.h"

namespace vireon {

template <class T>
class Singleton : public eng::Component {
 public:
  /// The instance of T, or nullptr (also once it was destroyed). Owned by its object.
  static T* GetInstance() { return _instance.get(); }
  /// Makes `t` the instance only if T has none yet.
  static void SetInstance(T* t) {
    if (!_instance.get()) _instance = t;
  }

  /// Called once, right after the service was added and made its type's instance.
  virtual void Init() {}
  /// Called once at application quit, in reverse order of addition.
  virtual void Release() {}

 private:
  static inline eng::Handle<T> _instance;
};

}  // namespace vireon
