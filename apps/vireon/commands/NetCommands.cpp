// Driver commands on the network as the game sees it.
#include "apps/vireon/Driver.h"
#include "engine/net/NetReachability.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterNetCommands) {
  Driver::AddCommand("net", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
      error = "usage: net on|off";
      return false;
    }
    eng::NetReachability::SetOverride(a[0] == "on" ? eng::Reachability::ViaLocalAreaNetwork
                                                   : eng::Reachability::NotReachable);
    return true;
  });
}

}  // namespace vireon
