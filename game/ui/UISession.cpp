#include "game/ui/UISession.h"

#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "game/core/GameConfig.h"
#include "game/ui/MainScene.h"

namespace vireon {
namespace {
UISession* gInstalled = nullptr;
}

UISession& UISession::Get() {
  // Created on first use and kept until exit, so its values are still there when Set(nullptr)
  // returns to it.
  static UISession standIn;
  return gInstalled ? *gInstalled : standIn;
}

void UISession::Set(UISession* session) {
  gInstalled = session;
}

void UISession::SetMainScene(MainScene* scene) {
  mainScene_ = scene;
}

bool UISession::OpenPackage(const std::string& url, const std::string& name) {
  eng::log::Info("level package opened: {}", url);
  openPackage_ = name;
  return true;
}

void UISession::ClosePackage() {
  if (!openPackage_.empty()) eng::log::Info("level package closed: {}", openPackage_);
  openPackage_.clear();
}

bool UISession::IsSceneBuiltIn(const std::string& scene) const {
  auto* sm = eng::SceneManager::Current();
  return sm && sm->IsBuiltIn(scene);
}

std::shared_ptr<eng::SceneLoadOperation> UISession::LoadLevel(const std::string& level) {
  const std::string file = GameConfig::ContentFileName(GameConfig::LevelIdOf(level));
  const std::string open = openPackage();
  if (!open.empty() && open != file) ClosePackage();
  // Asks again instead of using `open`, because ClosePackage may just have emptied it. A failed
  // opening is logged and the load is still attempted.
  if (!IsSceneBuiltIn(level) && openPackage() != file)
    if (!OpenPackage("file://" + GameConfig::saveDataURL() + file, file))
      eng::log::Error("WaitPanel: the content package of {} could not be opened", level);
  return LoadSceneAsync(level);
}

std::shared_ptr<eng::SceneLoadOperation> UISession::LoadSceneAsync(const std::string& scene) {
  auto* sm = eng::SceneManager::Current();
  if (!sm) return nullptr;
  return sm->LoadSceneAsync(scene);
}

}  // namespace vireon
