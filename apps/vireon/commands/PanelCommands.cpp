// Driver commands of the menu's panels: open or close one by its identifier, the links handed
// to the system (store pages, documents), and the promoted apps the panels list.
#include <nlohmann/json.hpp>

#include "apps/vireon/Driver.h"
#include "engine/platform/SystemLinks.h"
#include "game/panels/PromotedGames.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

// "SETPANEL" or the resource name "SetPanel".
bool ParseType(const std::string& name, UIType& type) {
  if (UITypeFromName(name, type)) return true;
  for (int i = 0; i < kUITypeCount; ++i)
    if (UInames[i] == name) {
      type = static_cast<UIType>(i);
      return true;
    }
  return false;
}

std::vector<PromotedGames::Game>& DriverGames() {
  static std::vector<PromotedGames::Game> games;
  return games;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterPanelCommands) {
  Driver::AddCommand("panel", [](DriverContext&, const DriverArgs& a, std::string& error) {
    UIType type{};
    if (a.size() != 2 || (a[0] != "show" && a[0] != "hide") || !ParseType(a[1], type)) {
      error = "usage: panel show|hide NAME (SETPANEL or SetPanel)";
      return false;
    }
    UIManager* m = UIManager::Instance();
    if (a[0] == "hide") {
      m->HidePanel(type, true);
      return true;
    }
    if (!m->ShowPanel(type, false, m->curType)) {
      error = "panel show: " + a[1] + " has no template";
      return false;
    }
    return true;
  });

  // promo add NAME PACKAGE "DESCRIPTION" | promo clear: the promoted apps the panels list.
  Driver::AddCommand("promo", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() == 1 && a[0] == "clear") {
      DriverGames().clear();
    } else if (a.size() == 4 && a[0] == "add") {
      DriverGames().push_back({a[1], a[2], a[3]});
    } else {
      error = "usage: promo add NAME PACKAGE DESCRIPTION | promo clear";
      return false;
    }
    PromotedGames::SetSource([] { return DriverGames(); });
    return true;
  });

  // {"links": [address, ...]}: every link handed to the system, in order.
  Driver::AddDump(
      "links", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return nlohmann::json{{"links", eng::SystemLinks::Opened()}}.dump();
      });
}

}  // namespace vireon
