/*
 * Shows a menu preview with a level carousel and starts the level it rests on. Open builds the
 * panel from its template, fills the counters and then sets up the carousel; OnStart checks that
 * the level is unlocked and present, records it in the session and hands over to the wait panel.
 * Balances and permanent unlocks come from the player record, which may not be loaded.
 */
#include "game/ui/CarouselPreviewPanel.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/SceneFormat.h"
#include "engine/io/Log.h"
#include "engine/ui/Text.h"
#include "game/core/GameConfig.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"

namespace vireon {

CarouselPreviewPanel* CarouselPreviewPanel::Open(eng::World& world) {
  eng::GameObject* tpl = eng::LoadPrefab(world, kTemplate);
  if (!tpl) {
    eng::log::Error("CarouselPreviewPanel: no template at {}", kTemplate);
    return nullptr;
  }
  UIManager* manager = UIManager::Instance();
  // Without a manager the panel is created with no parent.
  eng::GameObject* go = world.Instantiate(*tpl, manager ? manager->transform() : nullptr);
  auto* panel = go->GetComponent<CarouselPreviewPanel>();
  if (!panel) {
    eng::log::Error("CarouselPreviewPanel: {} has no CarouselPreviewPanel on its top object",
                    kTemplate);
    eng::Destroy(go);
    return nullptr;
  }
  panel->RefreshUI();
  if (FScrollPage* c = panel->carousel()) c->ScrollFristRefresh();
  return panel;
}

void CarouselPreviewPanel::Awake() {
  RegisterHandler("onStartBtnCiick", [this] { OnStart(); });
}

FScrollPage* CarouselPreviewPanel::carousel() const {
  return gameObject()->GetComponentInChildren<FScrollPage>();
}

void CarouselPreviewPanel::RefreshUI() {
  // Before the record is loaded the counters keep the template's text.
  if (!PlayerLocalData::Loaded()) return;
  SetCounter("MainNode/Top/power/Text", PlayerLocalData::ModifPower(0));
  SetCounter("MainNode/Top/diamond/Text", PlayerLocalData::ModifDiamond(0));
  SetCounter("MainNode/Top/heart/Text", PlayerLocalData::ModifHeart(0));
  // Open calls RefreshUI before ScrollFristRefresh, so the carousel may not be initialised yet and
  // is skipped then.
  if (FScrollPage* c = carousel(); c && c->initialized()) c->ScrollRefresh();
}

void CarouselPreviewPanel::SetCounter(const std::string& path, int value) {
  if (eng::Transform* t = transform()->Find(path))
    if (auto* text = t->gameObject().GetComponent<eng::Text>()) text->text = std::to_string(value);
}

void CarouselPreviewPanel::OnStart() {
  FScrollPage* c = carousel();
  const int level = c ? c->NowItemID : 0;
  // Guards the LevelNames index below.
  if (level < 0 || level >= GameConfig::LevelCount()) return;
  startedLevel_ = level;
  UISession& session = UISession::Get();
  const std::string name(GameConfig::LevelNames[level]);
  bool open = level == 0;
  if (PlayerLocalData::Loaded()) {
    // Passing 0 is meant as a read, as a new player's list already holds level 0.
    const auto& unlocked = PlayerLocalData::ModifUnlockLevel(0);
    open = open || std::find(unlocked.begin(), unlocked.end(), level) != unlocked.end();
  }
  // Level 0 is open regardless; others need an entry in the record or in the session's own list.
  open = open || std::find(session.UnlockLevels().begin(), session.UnlockLevels().end(), level) !=
                     session.UnlockLevels().end();
  // Present means built in, or its content file exists in the save folder.
  const bool present =
      session.IsSceneBuiltIn(name) ||
      std::filesystem::exists(GameConfig::saveDataURL() + GameConfig::ContentFileName(level));
  eng::log::Info("CarouselPreviewPanel: start level {} ({})", level, name);
  // The preview has no unlock or download flow: those levels stay on the menu.
  if (!open || !present) {
    eng::log::Info("CarouselPreviewPanel: level {} is {}", name,
                   !open ? "locked" : "not downloaded");
    return;
  }
  session.SetCurLevelID(level);
  UIManager* manager = UIManager::Instance();
  // If the wait panel cannot be shown, the preview stays visible, though the session already holds
  // the chosen level.
  if (!manager || !manager->ShowPanel(UIType::WAITPANEL, true)) return;
  // The level takes over the screen; the panel manager outlives the scene, so hide the preview.
  gameObject()->SetActive(false);
}

}  // namespace vireon
