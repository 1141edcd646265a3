// Driver commands of the level runtime: loading a level, starting a run, auto mode and the
// session dump.
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace vireon {
namespace {

bool NoArgs(const DriverArgs& a, const char* usage, std::string& error) {
  if (a.empty()) return true;
  error = std::string("usage: ") + usage;
  return false;
}

LineController* Line(std::string& error) {
  GameManager* gm = GameManager::Instance();
  LineController* line = gm ? gm->lineController.get() : nullptr;
  if (!line) error = "no line in the loaded scene";
  return line;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterLevelCommands) {
  // Loads as the wait panel does and runs frames until the scene is up (and one frame more, so
  // that its objects have started).
  Driver::AddCommand("level", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 1) {
      error = "usage: level NAME";
      return false;
    }
    return c.app.LoadLevel(a[0], error);
  });

  Driver::AddCommand("start", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (!NoArgs(a, "start", error) || !Line(error)) return false;
    GameManager::Instance()->gameStart();
    return true;
  });

  Driver::AddCommand("auto", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
      error = "usage: auto on|off";
      return false;
    }
    GameManager::Instance()->IsAuto = a[0] == "on";
    return true;
  });

  Driver::AddDump(
      "session", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return GameManager::Instance()->DumpSession();
      });
}

}  // namespace vireon
