#pragma once
// The root of the long-lived services: a component whose object survives scene loads and
// carries every service. It adds each service once, keeps one release action per service and
// runs them, last added first, when the application quits.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/Singleton.h"

namespace vireon {

class SDKManager : public eng::Component {
  ENG_COMPONENT(SDKManager)

 public:
  /// Creation (after the player record is loaded): becomes the root, kept across scene loads,
  /// and adds the services in their fixed order.
  void Awake() override;

  /// Adds a T to the root unless it already carries one; makes it T's instance, calls Init
  /// and appends a release action. Returns the root's T (owned by the root object), or nullptr
  /// when no root exists yet.
  template <class T>
  static T* AddSingleton() {
    eng::GameObject* root = _rootObj.get();
    if (!root) {
      NoRoot();
      return nullptr;
    }
    if (T* existing = root->GetComponent<T>()) return existing;
    T* t = root->AddComponent<T>();
    Singleton<T>::SetInstance(t);
    t->Init();
    ReleaseList().push_back([service = eng::Handle<T>(t)] {
      if (T* s = service.get()) s->Release();
    });
    return t;
  }

  /// Rooms that add services register how, once at start-up; the root runs every starter, in
  /// registration order, when it is created (at once when it already exists).
  static void AddServiceStarter(const std::function<void()>& starter);

  /// Runs the release actions from the last added to the first, once.
  static void OnApplicationQuit();
  /// Destroys every child of the object named "Canvas" (for editor-bound hooks).
  static void ClearCanvas();

  /// The root object, or nullptr before creation.
  static eng::GameObject* rootObject() { return _rootObj.get(); }
  /// Release actions still waiting (one per service added).
  static size_t ReleaseActionCount() { return ReleaseList().size(); }

 private:
  static void NoRoot();
  static std::vector<std::function<void()>>& ReleaseList();  // _singletonReleaseList
  static std::vector<std::function<void()>>& Starters();
  static inline eng::Handle<eng::GameObject> _rootObj;
};

}  // namespace vireon
