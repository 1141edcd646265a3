#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

/// A component reached through T::Instance(): the first one created registers itself; when
/// none exists, Instance() makes an object named after the type, kept across scene loads.
///   class AudioManager : public eng::ComponentSingleton<AudioManager> {
///   ENG_COMPONENT(AudioManager) ... };
template <class T>
class ComponentSingleton : public Component {
 public:
  static T* Instance() {
    if (T* t = instance_.get()) return t;
    World* world = World::Current();
    if (!world) return nullptr;
    GameObject* go = world->CreateObject(T::kTypeName);
    world->DontDestroyOnLoad(go);
    T* t = go->AddComponent<T>();
    instance_ = t;
    return t;
  }
  static bool HasInstance() { return instance_.get() != nullptr; }

  void Awake() override {
    if (!instance_.get()) instance_ = static_cast<T*>(this);
  }

 private:
  static inline Handle<T> instance_;
};

}  // namespace eng
