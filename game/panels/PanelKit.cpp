#include "game/panels/PanelKit.h"

#include <algorithm>
#include <string>

#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/SystemLinks.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundName.h"
#include "game/core/GameConfig.h"

namespace vireon {

void PanelKit::Tap() {
  AudioManager::Instance()->PlaySound(SoundName::btn);
}

void PanelKit::Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void PanelKit::DrawOnTop(eng::Transform& t) {
  if (eng::Transform* parent = t.parent()) {
    const int index = std::min(16, parent->childCount() - 1);
    if (t.GetSiblingIndex() != index) t.SetSiblingIndex(index);
  }
}

void PanelKit::OpenGameStorePage() {
  eng::SystemLinks::OpenStorePage(kGameAppId, kStoreApp);
}

void PanelKit::OpenStorePage(std::string_view packageName) {
  if (packageName.size() <= 3) return;  // not a real package
  eng::SystemLinks::OpenStorePage(packageName, kStoreApp);
}

void PanelKit::OpenDocument(std::string_view path) {
  std::string host = GameConfig::hosts().documentHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  eng::SystemLinks::OpenURL(host + std::string(path));
}

void PanelKit::Quit(std::string_view why) {
  eng::log::Info("quit: {}", why);
  eng::Input::Main().RequestQuit();
}

}  // namespace vireon
