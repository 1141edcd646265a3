// Driver dumps of the player's progress.
#include "apps/vireon/Driver.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterProgressCommands) {
  Driver::AddDump(
      "record", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return PlayerLocalData::DumpRecord();
      });
}

}  // namespace vireon
