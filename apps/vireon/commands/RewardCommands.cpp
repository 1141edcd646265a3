// Driver commands of the reward panels: open and close a panel by its identifier, seed the
// cryptographic random source for repeatable draws, and dump what the sign-in calendar and
// the wheel show.
#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/io/SecureRandom.h"
#include "engine/ui/Button.h"
#include "game/panels/DialPanel.h"
#include "game/panels/RewardPanelKit.h"
#include "game/panels/SignPanel.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;

// Reports the state of the sign-in calendar and the wheel as JSON, and lets a script fix the
// secure random source so that draws repeat. The dumps look their panel up through PanelOf and
// stop early when there is none, with "created" false. Otherwise they read the panel's live
// objects through small helpers that turn a missing object or button into false.
bool Interactable(eng::Button* b) {
  return b && b->interactable;
}
bool Shown(eng::GameObject* go) {
  return go && go->activeInHierarchy();
}
// Null when there is no manager, when it has no such panel, or when the panel is of another class,
// so callers need a single check. HasInstance is asked first, so Instance is not called without a
// manager.
template <class T>
T* PanelOf(UIType type) {
  return UIManager::HasInstance() ? dynamic_cast<T*>(UIManager::Instance()->Panel(type)) : nullptr;
}

nlohmann::json SignJson() {
  nlohmann::json j;
  auto* p = PanelOf<SignPanel>(UIType::SIGNPANEL);
  j["created"] = p != nullptr;
  if (!p) return j;
  j["active"] = p->gameObject()->activeSelf();
  eng::Transform* layout = p->useItem.get();
  j["layout"] = !layout ? "" : layout->gameObject().name();
  nlohmann::json claimed = nlohmann::json::array(), today = nlohmann::json::array();
  // Reads at most seven days. A layout with fewer children gives shorter arrays, and no layout
  // leaves both empty. In each day, child 4 is the claimed mark and the first child of child 0
  // marks today.
  for (int i = 0; layout && i < 7 && i < layout->childCount(); ++i) {
    eng::GameObject* day = &layout->GetChild(i)->gameObject();
    claimed.push_back(Shown(Kit::Child(day, 4)));
    today.push_back(Shown(Kit::Child(Kit::Child(day, 0), 0)));
  }
  j["claimed"] = claimed;
  j["today"] = today;
  // The footer is the eighth child, index 7, right after the days; with only seven children the
  // text is empty.
  j["footer"] = layout && layout->childCount() > 7
                    ? Kit::GetText(Kit::At(&layout->GetChild(7)->gameObject(), "count"))
                    : "";
  j["ClaimBtn"] = Interactable(p->ClaimBtn.get());
  j["DoubleBtn"] = Interactable(p->DoubleBtn.get());
  j["ExtraDraw"] = Shown(p->ExtraDraw.get());
  return j;
}

nlohmann::json DialJson() {
  nlohmann::json j;
  // Read from the class, not from a panel, so "red" is in the reply even when no panel has been
  // created.
  j["red"] = DialPanel::showDialRed();
  auto* p = PanelOf<DialPanel>(UIType::DIALPANEL);
  j["created"] = p != nullptr;
  if (!p) return j;
  j["active"] = p->gameObject()->activeSelf();
  j["tips"] = p->tipsTxt.get() ? p->tipsTxt->text : "";
  eng::GameObject* btn = p->spinBtn.get() ? p->spinBtn->gameObject() : nullptr;
  j["spinBtn"] = Interactable(p->spinBtn.get());
  j["closeBtn"] = Interactable(p->closeBtn.get());
  j["free"] = Shown(Kit::Child(btn, 0));
  j["ad"] = Shown(Kit::Child(btn, 1));
  j["left"] = Kit::GetText(Kit::Child(Kit::Child(btn, 1), 1));
  j["IsVideoSpin"] = p->IsVideoSpin;
  j["spinning"] = p->spinning();
  j["litLight"] = p->litLight();
  j["litSteps"] = p->litSteps();
  j["drawType"] = p->drawType;
  nlohmann::json prizes = nlohmann::json::array(), lit = nlohmann::json::array();
  for (const SpinRandomObject& o : p->SpinRandom) prizes.push_back(o.Type);
  // A light counts by its own active flag, so the pattern can be read even while a parent is
  // hidden. An empty slot gives false, which keeps the array's indices in step with sequins.
  for (const auto& s : p->sequins) lit.push_back(s.get() && s->gameObject()->activeSelf());
  j["prizes"] = prizes;
  j["lights"] = lit;
  j["mapDraw"] = Shown(p->_mapDraw.get());
  return j;
}
}  // namespace

VIREON_DRIVER_COMMANDS(RegisterRewardCommands) {
  Driver::AddCommand("secure-seed", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() != 1) {
      error = "usage: secure-seed N|off";
      return false;
    }
    if (a[0] == "off") {
      eng::SecureRandom::SetSource(nullptr);
      return true;
    }
    // stoul reports bad input by throwing; caught here, it fails the command and leaves the
    // current source in place.
    try {
      eng::SecureRandom::SetSource(
          eng::SecureRandom::Seeded(static_cast<uint32_t>(std::stoul(a[0]))));
    } catch (const std::exception&) {
      error = "secure-seed: '" + a[0] + "' is not a number";
      return false;
    }
    return true;
  });

  Driver::AddDump(
      "sign", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return SignJson().dump();
      });
  Driver::AddDump(
      "dial", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return DialJson().dump();
      });
  Driver::AddDump(
      "tip", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return nlohmann::json{{"tip", Kit::LastTip()}}.dump();
      });
}

}  // namespace vireon
