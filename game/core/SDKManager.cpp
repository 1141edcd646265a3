#include "game/core/SDKManager.h"

#include "engine/io/Log.h"

namespace vireon {

std::vector<std::unique_ptr<Service>>& SDKManager::Services() {
  static auto* services = new std::vector<std::unique_ptr<Service>>();
  return *services;
}

std::vector<std::function<void()>>& SDKManager::ReleaseList() {
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}

void SDKManager::Create() {
  // Order matters once they exist: video-ad adapter, primary ad adapter, ad facade, promotion.
  eng::log::Info("SDKManager: services ready ({})", Services().size());
}

void SDKManager::OnApplicationQuit() {
  // Swap first: a release action that adds a service must not extend this walk.
  std::vector<std::function<void()>> list;
  list.swap(ReleaseList());
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

}  // namespace vireon
