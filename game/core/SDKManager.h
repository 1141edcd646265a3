#pragma once
// The root of the long-lived services: adds each service once, keeps one release action per
// service and runs them, last added first, when the application quits.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "game/core/Singleton.h"

namespace vireon {

class SDKManager {
 public:
  /// Start-up, after the player record is loaded: adds the services in their fixed order.
  /// Services join this list as their rooms are built; none exists yet.
  static void Create();

  /// Adds a T unless the root already carries one; makes it T's instance, calls Init and
  /// appends a release action. Returns the root's T (owned by the root).
  template <class T>
  static T* AddSingleton() {
    for (auto& s : Services())
      if (auto* existing = dynamic_cast<T*>(s.get())) return existing;
    auto service = std::make_unique<T>();
    T* t = service.get();
    Services().push_back(std::move(service));
    Singleton<T>::SetInstance(t);
    t->Init();
    ReleaseList().push_back([t] { t->Release(); });
    return t;
  }

  /// Runs the release actions from the last added to the first, once.
  static void OnApplicationQuit();

  /// Release actions still waiting (one per service added).
  static size_t ReleaseActionCount() { return ReleaseList().size(); }

 private:
  // Stand-in for the components of the root object until services live on scene objects.
  static std::vector<std::unique_ptr<Service>>& Services();
  static std::vector<std::function<void()>>& ReleaseList();  // _singletonReleaseList
};

}  // namespace vireon
