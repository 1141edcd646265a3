/*
 * Answers from a process-wide atomic override when one is set and otherwise from a fresh walk over
 * the system's interfaces, so no result is cached.
 */
#include "engine/net/NetReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

namespace eng {

namespace {
// -1: no override, else the Reachability value.
std::atomic<int> g_override{-1};

Reachability FromInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // ifa_addr may be null, so this test must come before sa_family is read.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    // Running interfaces may also list link-layer addresses, which do not count.
    const int family = a->ifa_addr->sa_family;
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}
}  // namespace

Reachability NetReachability::Get() {
  // Loaded once, so the test and the cast agree even if SetOverride runs in between.
  const int o = g_override.load();
  if (o >= 0) return static_cast<Reachability>(o);
  return FromInterfaces();
}

std::optional<Reachability> NetReachability::Override() {
  const int o = g_override.load();
  if (o < 0) return std::nullopt;
  return static_cast<Reachability>(o);
}

void NetReachability::SetOverride(std::optional<Reachability> value) {
  g_override = value ? static_cast<int>(*value) : -1;
}

}  // namespace eng
