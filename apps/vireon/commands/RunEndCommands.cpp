// Driver commands of the end of a run: reviving through the revive panel's own buttons.
#include <cmath>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/PanelRequests.h"
#include "game/level/TapToPlay.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterRunEndCommands) {
  // `result PERCENT CROWNS GEMS` ends a run as if it had reached PERCENT of the song with those
  // crowns and gems picked up, and opens the result panel (the panel's own opening does the
  // rest). A shortcut for the result panel's tests, without playing the level.
  Driver::AddCommand("result", [](DriverContext&, const DriverArgs& a, std::string& error) {
    int percent = 0, crowns = 0, gems = 0;
    auto number = [](const std::string& s, int& out) {
      try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
      } catch (const std::exception&) {
        return false;
      }
    };
    if (a.size() != 3 || !number(a[0], percent) || !number(a[1], crowns) || !number(a[2], gems) ||
        percent < 0 || percent > 100 || crowns < 0 || gems < 0) {
      error = "usage: result PERCENT CROWNS GEMS";
      return false;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) {
      error = "result: no game session";
      return false;
    }
    gm->gamePercent = static_cast<float>(percent) / 100.0f;
    gm->crownCount = crowns;
    gm->diaCount = gems;
    UIManager::Instance()->ShowPanel(UIType::SUCCEDPANEL, true);
    return true;
  });

  // `revive [life|video|gems]` presses the revive panel's button for that way back (without
  // one: the life when the panel offers it, else gems), as a player would; the run then waits
  // at its checkpoint for `start`. A refused revival (no lives, too few gems) fails the command
  // and leaves the panel up.
  Driver::AddCommand("revive", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() > 1 || (a.size() == 1 && a[0] != "life" && a[0] != "video" && a[0] != "gems")) {
      error = "usage: revive [life|video|gems]";
      return false;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm->lineController.get()) {
      error = "no line in the loaded scene";
      return false;
    }
    if (!PanelRequests::IsShowing(UIType::REVIVEPANEL)) {
      error = "no revive is offered";
      return false;
    }
    eng::GameObject* panel = UIManager::Instance()->GetUiBase(UIType::REVIVEPANEL);
    if (!panel) {
      error = "revive: the revive panel has no template";
      return false;
    }
    std::string way = a.empty() ? "" : a[0];
    if (way.empty()) {
      eng::Transform* heart = panel->transform().Find("root/HeartBtn");
      way = heart && heart->gameObject().activeSelf() ? "life" : "gems";
    }
    const std::string path = way == "life"    ? "root/HeartBtn"
                             : way == "video" ? "root/WatchBtn"
                                              : "root/RestartBtn";
    eng::Transform* button = panel->transform().Find(path);
    if (!button) {
      error = "revive: no " + path + " on the revive panel";
      return false;
    }
    const int revivedBefore = gm->RevivedCount;
    c.app.ui().Layout(c.app.world());
    if (!c.app.ui().Click(button->gameObject(), error)) {
      error = "revive " + way + ": " + error;
      return false;
    }
    // A video revives once the video has played, on a later frame.
    if (way == "video") return true;
    if (gm->RevivedCount == revivedBefore) {
      error = way == "life" ? "revive life: no lives" : "revive gems: not enough gems";
      return false;
    }
    TapToPlay::ResumeWithoutMainPanel();
    // The main panel rewinds the run only when it was this level's menu (a level loaded
    // directly never had one) and no other panel came first: make sure the run waits at its
    // checkpoint, as the player would see it.
    LineController* line = gm->lineController.get();
    if (line && std::abs(line->timeCount - (line->respawnTime + 0.15f)) > 1e-4f) gm->RespawnGame();
    gm->IsRevive = false;
    gm->IsRestart = false;
    return true;
  });
}

}  // namespace vireon
