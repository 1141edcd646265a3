#pragma once
// Whether the device can reach the internet, as the platform reports it (no traffic).
#include <optional>

namespace eng {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class NetReachability {
 public:
  /// The override when one is set, else the platform's answer: on the desktop, a running
  /// non-loopback interface with an address counts as a local area network.
  static Reachability Get();
  /// Forces the answer (the driver's "net on|off", tests); nullopt returns to the platform.
  static void SetOverride(std::optional<Reachability> value);
  /// The override, if one is set.
  static std::optional<Reachability> Override();
};

}  // namespace eng
