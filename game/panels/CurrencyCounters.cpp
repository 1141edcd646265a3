/*
 * Finds a panel's three counter nodes by name and writes the player's energy, gems and lives into
 * them. Each figure passes through CounterHold, so a payment still flying in is left out. Bind has
 * to run first, as Write fills only the nodes it found.
 */
#include "game/panels/CurrencyCounters.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/panels/CounterHold.h"
#include "game/panels/UserDataPanel.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIBase.h"

namespace vireon {
namespace {
eng::Transform* Find(UIBase& panel, const char* name) {
  eng::GameObject* go = panel.Node(name);
  return go ? &go->transform() : nullptr;
}

// The number sits under child 1, so a node that is null or has fewer than two children is left
// alone.
void WriteCounter(eng::Transform* node, const std::string& value) {
  if (!node || node->childCount() < 2) return;
  if (auto* text = node->GetChild(1)->gameObject().GetComponentInChildren<eng::Text>(true))
    text->text = value;
}
}  // namespace

void CurrencyCounters::Bind(UIBase& panel) {
  power = Find(panel, "power");
  diamond = Find(panel, "diamond");
  heart = Find(panel, "heart");
  Write();
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, &panel,
                                       [this](eng::Component*) { Write(); });
}

void CurrencyCounters::Write() const {
  if (!PlayerLocalData::Loaded()) return;
  using C = CounterHold::Currency;
  // An argument of 0 reads a balance without changing it. With 50 gems saved and 20 held, the gem
  // counter shows 30.
  WriteCounter(power.get(), UserDataPanel::EnergyText(
                                CounterHold::Shown(C::Power, PlayerLocalData::ModifPower(0))));
  WriteCounter(diamond.get(),
               std::to_string(CounterHold::Shown(C::Diamond, PlayerLocalData::ModifDiamond(0))));
  WriteCounter(heart.get(),
               std::to_string(CounterHold::Shown(C::Heart, PlayerLocalData::ModifHeart(0))));
}

eng::Transform* CurrencyCounters::DiamondIcon() const {
  eng::Transform* d = diamond.get();
  return d ? d->Find("icon") : nullptr;
}

}  // namespace vireon
