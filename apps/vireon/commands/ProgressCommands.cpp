// Driver dumps of the player's progress, the trusted clock, and the kill points the record's
// crash tests use.
#include <csignal>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "apps/vireon/Driver.h"
#include "game/core/TimeUtil.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {
namespace {
[[noreturn]] void Die() {
  std::cout.flush();
  std::fflush(nullptr);
  std::raise(SIGKILL);
  std::abort();
}
}  // namespace

VIREON_DRIVER_COMMANDS(RegisterProgressCommands) {
  Driver::AddDump(
      "record", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return PlayerLocalData::DumpRecord();
      });
  Driver::AddDump(
      "clock", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json j;
        j["wall"] = TimeUtil::WallTime();
        j["trusted"] = TimeUtil::GetCurrentTime();
        j["furthest"] = TimeUtil::FurthestSeen();
        return j.dump();
      });
  Driver::AddDump(
      "saves", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return nlohmann::json{{"saves", PlayerLocalData::SaveCount()}}.dump();
      });
  // A real SIGKILL: now, or at the next durable save of the record, just before it is written
  // or just after it is on disk.
  Driver::AddCommand("die", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.empty()) Die();
    if (a.size() == 1 && (a[0] == "before-save" || a[0] == "after-save")) {
      const bool after = a[0] == "after-save";
      PlayerLocalData::SetSaveHook([after](bool stored) {
        if (stored == after) Die();
      });
      return true;
    }
    error = "usage: die [before-save|after-save]";
    return false;
  });
}

}  // namespace vireon
