/*
 * Shows the currency counters and leads to the gems panel. Awake and OnEnable both make sure the
 * counters are bound, and OnEnable then rewrites them, so reopening the panel shows current
 * numbers.
 */
#include "game/panels/LifePanel.h"

#include <algorithm>

#include "game/audio/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
void Sound(const char* name) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}
}  // namespace

void LifePanel::Awake() {
  RegisterHandler("onDiamondBtnCiick", [this] { onDiamondBtnCiick(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  BindLinstener();
}

void LifePanel::BindLinstener() {
  // The flag lets whichever of Awake and OnEnable comes first do the binding; the later calls
  // return at once.
  if (bound_) return;
  bound_ = true;
  counters_.Bind(*this);
}

void LifePanel::OnEnable() {
  BindLinstener();
  if (UIManager* m = UIManager::Instance())
    transform()->SetSiblingIndex(std::min(14, m->transform()->childCount() - 1));
  counters_.Write();
}

void LifePanel::onDiamondBtnCiick() {
  if (UIManager* m = UIManager::Instance(); m && !m->IsActive(UIType::DIAMONDPANEL))
    m->ShowPanel(UIType::DIAMONDPANEL, false, LastPanelType);
}

void LifePanel::HidePanel() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::LIFEPANEL, true);
}

// The panel deactivates itself without the base OnHide, then posts MainShow, on which the main
// panel brings back its menu nodes unless it is waiting for a run to start.
void LifePanel::OnHide(bool) {
  Sound("popOut");
  gameObject()->SetActive(false);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainShow, this, false);
}

}  // namespace vireon
