// Driver commands of the comfort settings: `reduce flashes|motion on|off`, `dump comfort`.
#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "game/core/ComfortSettings.h"

namespace vireon {

// Turns two typed words into one ComfortSettings switch, and returns that class's own JSON for the
// dump. No state is kept here.
VIREON_DRIVER_COMMANDS(RegisterComfortCommands) {
  Driver::AddCommand("reduce", [](DriverContext&, const DriverArgs& a, std::string& error) {
    // The size test runs first, so both words exist when read. Past this check, a word other than
    // "flashes" must be "motion".
    if (a.size() != 2 || (a[0] != "flashes" && a[0] != "motion") ||
        (a[1] != "on" && a[1] != "off")) {
      error = "usage: reduce flashes|motion on|off";
      return false;
    }
    const bool on = a[1] == "on";
    if (a[0] == "flashes")
      ComfortSettings::SetReduceFlashes(on);
    else
      ComfortSettings::SetReduceMotion(on);
    return true;
  });

  Driver::AddDump(
      "comfort", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return ComfortSettings::DumpJson();
      });
}

}  // namespace vireon
