/*
 * Gives the reward panels null-tolerant helpers that find nodes, write texts and drive the top
 * bar's counters. Lookups return null when a node is missing and the setters accept null, so calls
 * can be nested without checks in between. Counter values come from PlayerLocalData but pass
 * through CounterHold before they are written. The one piece of state kept here is the text of the
 * last toast.
 */
#include "game/panels/RewardPanelKit.h"

#include <vector>

#include "engine/io/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/panels/CounterHold.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/CollectCoinsEff.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
std::string& LastTipText() {
  static std::string text;
  return text;
}
}  // namespace

const glm::vec4 RewardPanelKit::kOnColor{26 / 255.0f, 144 / 255.0f, 122 / 255.0f, 1.0f};
const glm::vec4 RewardPanelKit::kOffColor{136 / 255.0f, 130 / 255.0f, 122 / 255.0f, 1.0f};

eng::GameObject* RewardPanelKit::Child(eng::GameObject* go, int index) {
  // The range check lets callers ask for a child that a layout may lack: index 1 on a node with
  // one child gives null.
  if (!go || index < 0 || index >= go->transform().childCount()) return nullptr;
  return &go->transform().GetChild(index)->gameObject();
}

eng::GameObject* RewardPanelKit::At(eng::GameObject* go, std::string_view path) {
  if (!go) return nullptr;
  eng::Transform* t = go->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void RewardPanelKit::SetText(eng::GameObject* go, const std::string& text) {
  if (!go) return;
  if (auto* t = go->GetComponentInChildren<eng::Text>(true)) t->text = text;
}

std::string RewardPanelKit::GetText(eng::GameObject* go) {
  if (!go) return {};
  auto* t = go->GetComponentInChildren<eng::Text>(true);
  return t ? t->text : std::string();
}

void RewardPanelKit::SetActive(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void RewardPanelKit::SetInteractable(eng::Button* button, bool on, bool recolour) {
  if (!button) return;
  button->interactable = on;
  if (!recolour) return;
  for (eng::Text* t : button->gameObject()->GetComponentsInChildren<eng::Text>(true))
    t->color = on ? kOnColor : kOffColor;
}

void RewardPanelKit::WriteCounters(UIBase& panel, bool power, bool diamond, bool heart) {
  // Until the record is loaded the counters keep the text they have.
  if (!PlayerLocalData::Loaded()) return;
  auto write = [&](const char* name, int value) {
    SetText(Child(panel.Node(name), 1), std::to_string(value));
  };
  using C = CounterHold::Currency;
  // A change of 0 reads the balance. Shown then decides the number displayed, so it can differ
  // from the balance while a hold is running.
  if (power) write("power", CounterHold::Shown(C::Power, PlayerLocalData::ModifPower(0)));
  if (diamond) write("diamond", CounterHold::Shown(C::Diamond, PlayerLocalData::ModifDiamond(0)));
  if (heart) write("heart", CounterHold::Shown(C::Heart, PlayerLocalData::ModifHeart(0)));
}

void RewardPanelKit::OpenCurrencyPanel(UIType type, UIType from) {
  UIManager* m = UIManager::Instance();
  if (!m) return;
  // The energy panel is exempt from the open check, so its request always reaches ShowPanel.
  if (type != UIType::POWERPANEL && m->IsActive(type)) return;
  m->ShowPanel(type, false, from);
}

void RewardPanelKit::RegisterCounterButtons(UIBase& panel, bool tapPower, bool tapDiamond,
                                            bool tapLife) {
  UIBase* p = &panel;
  auto bind = [p](const char* name, UIType type, bool tap) {
    // The handler outlives this function, so it copies the pointer, type and flag. The panel's own
    // type is read at press time, not at registration.
    p->RegisterHandler(name, [p, type, tap] {
      if (tap) PlaySound("tap");
      OpenCurrencyPanel(type, p->panelType);
    });
  };
  bind("onPowerBtnCiick", UIType::POWERPANEL, tapPower);
  bind("onDiamondBtnCiick", UIType::DIAMONDPANEL, tapDiamond);
  bind("onLifeBtnCiick", UIType::LIFEPANEL, tapLife);
}

glm::vec3 RewardPanelKit::PanelPoint(UIBase& panel, const eng::Transform& t) {
  return panel.transform()->InverseTransformPoint(t.position());
}

// Both ends are in panel space: `from` must arrive that way, while the icon's position is
// converted here. Without the counter's "icon" node nothing flies.
void RewardPanelKit::FlyTo(UIBase& panel, glm::vec3 from, std::string_view counter) {
  eng::GameObject* icon = At(panel.Node(counter), "icon");
  if (!icon) return;
  CollectCoinsEff::CollectCoin(*panel.gameObject(), from, PanelPoint(panel, icon->transform()),
                               *icon, icon);
}

void RewardPanelKit::PlaySound(std::string_view name) {
  if (AudioManager* a = AudioManager::Instance()) a->PlaySound(name);
}

void RewardPanelKit::Tip(const std::string& text) {
  // Stored before the effect is looked up, so LastTip reports the toast even when there is no
  // TipsEff to show it.
  LastTipText() = text;
  eng::log::Info("Tip: {}", text);
  if (TipsEff* t = TipsEff::Instance()) t->ShowTipsPanel(text);
}

// Returns a reference to the stored text, so a later Tip or ClearLastTip changes what the caller
// sees; copy it to keep it.
const std::string& RewardPanelKit::LastTip() {
  return LastTipText();
}

void RewardPanelKit::ClearLastTip() {
  LastTipText().clear();
}

}  // namespace vireon
