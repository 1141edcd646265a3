#include "game/core/SDKManager.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace vireon {

std::vector<std::function<void()>>& SDKManager::ReleaseList() {
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}

std::vector<std::function<void()>>& SDKManager::Starters() {
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}

void SDKManager::AddServiceStarter(const std::function<void()>& starter) {
  Starters().push_back(starter);
  if (_rootObj.get()) starter();
}

void SDKManager::NoRoot() {
  eng::log::Error("SDKManager: a service was added before the root object exists");
}

void SDKManager::Awake() {
  if (_rootObj.get()) return;  // one root per process
  _rootObj = gameObject();
  if (!gameObject()->transform().parent()) world().DontDestroyOnLoad(gameObject());
  // Services in their fixed order as their rooms land: video-ad adapter, primary ad adapter,
  // ad facade, promotion; then the analytics front ("Vireon2", false).
  for (size_t i = 0; i < Starters().size(); ++i) Starters()[i]();  // a starter may add one
}

void SDKManager::OnApplicationQuit() {
  // Swap first: a release action that adds a service must not extend this walk.
  std::vector<std::function<void()>> list;
  list.swap(ReleaseList());
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

void SDKManager::ClearCanvas() {
  eng::World* world = eng::World::Current();
  eng::GameObject* canvas = world ? world->Find("Canvas") : nullptr;
  if (!canvas) return;
  eng::Transform& t = canvas->transform();
  for (int i = 0; i < t.childCount(); ++i) world->Destroy(&t.GetChild(i)->gameObject());
}

}  // namespace vireon
