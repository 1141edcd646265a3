/*
 * Helpers shared by the panels. Links and quitting go through the platform tool when platform
 * links are installed and fall back to the engine otherwise.
 */
#include "game/panels/PanelKit.h"

#include <algorithm>
#include <string>

#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/SystemLinks.h"
#include "game/ads/PlatformTool.h"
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
  // A root transform has no siblings to be ordered among and is left alone.
  if (eng::Transform* parent = t.parent()) {
    // With 20 siblings the index is 16, with 10 it is 9. It is set only when it differs, which
    // keeps the call cheap for panels that repeat it every frame.
    const int index = std::min(16, parent->childCount() - 1);
    if (t.GetSiblingIndex() != index) t.SetSiblingIndex(index);
  }
}

// Through the platform tool when the platform's links are installed (the app does it at
// start-up); straight to the system links otherwise (panels run alone in tests).
namespace {
void StorePage(std::string_view packageName) {
  if (eng::PlatformServices::links())
    PlatformTool::Application_link(std::string(packageName), std::string(PanelKit::kStoreApp));
  else
    eng::SystemLinks::OpenStorePage(packageName, PanelKit::kStoreApp);
}
}  // namespace

void PanelKit::OpenGameStorePage() {
  StorePage(kGameAppId);
}

void PanelKit::OpenStorePage(std::string_view packageName) {
  // A name needs at least four characters to get through.
  if (packageName.size() <= 3) return;  // not a real package
  StorePage(packageName);
}

void PanelKit::OpenDocument(std::string_view path) {
  // Document paths begin with a slash, so every trailing slash of the host is dropped to leave
  // exactly one at the join.
  std::string host = GameConfig::hosts().documentHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (eng::AppLinks* links = eng::PlatformServices::links())
    links->OpenUrl(host + std::string(path));
  else
    eng::SystemLinks::OpenURL(host + std::string(path));
}

void PanelKit::Quit(std::string_view why) {
  eng::log::Info("quit: {}", why);
  if (eng::PlatformServices::links())
    PlatformTool::Quit();
  else
    eng::Input::Main().RequestQuit();
}

}  // namespace vireon
