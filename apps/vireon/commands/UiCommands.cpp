// Driver commands of the user interface: pressing a button by its object path, and the list of
// panels the manager has created.
#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/core/World.h"
#include "game/ui/UIManager.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterUiCommands) {
  Driver::AddCommand("click", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 1) {
      error = "usage: click PATH";
      return false;
    }
    eng::GameObject* go = c.app.world().Find(a[0]);
    if (!go) {
      error = "click: no object at '" + a[0] + "'";
      return false;
    }
    c.app.ui().Layout(c.app.world());
    if (!c.app.ui().Click(*go, error)) {
      error = "click " + a[0] + ": " + error;
      return false;
    }
    return true;
  });

  Driver::AddDump(
      "panels", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json panels = nlohmann::json::array();
        if (UIManager::HasInstance()) {
          UIManager* m = UIManager::Instance();
          // Drawing order: the manager's children in sibling order.
          for (eng::Transform* child : m->transform()->children())
            for (const auto& [type, panel] : m->panelDict)
              if (panel.get() && panel->transform() == child)
                panels.push_back({{"type", UInames[static_cast<int>(type)]},
                                  {"id", static_cast<int>(type)},
                                  {"active", child->gameObject().activeSelf()},
                                  {"index", child->GetSiblingIndex()}});
        }
        nlohmann::json j;
        j["panels"] = panels;
        j["stack"] = UIManager::HasInstance() ? UIManager::Instance()->panelStack.size() : 0;
        // Asked for while the line ran: shown once it stops.
        nlohmann::json waiting = nlohmann::json::array();
        if (UIManager::HasInstance())
          for (UIType t : UIManager::Instance()->Waiting())
            waiting.push_back(UInames[static_cast<int>(t)]);
        j["waiting"] = waiting;
        j["curType"] = UIManager::HasInstance()
                           ? std::string(UInames[int(UIManager::Instance()->curType)])
                           : "";
        return j.dump();
      });
}

}  // namespace vireon
