// Driver commands of the track: the random seed and the follow camera's dump.
#include <charconv>
#include <cstdint>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "game/level/GameManager.h"
#include "game/level/track/CameraController.h"
#include "game/level/track/TrackRandom.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterTrackCommands) {
  // Restarts the track's random draws (hops, drifts, shakes) from a seed, for repeatable runs.
  Driver::AddCommand("seed", [](DriverContext&, const DriverArgs& a, std::string& error) {
    uint32_t seed = 0;
    if (a.size() != 1) {
      error = "usage: seed N";
      return false;
    }
    auto [p, ec] = std::from_chars(a[0].data(), a[0].data() + a[0].size(), seed);
    if (ec != std::errc() || p != a[0].data() + a[0].size()) {
      error = "seed needs a whole number from 0 to 4294967295";
      return false;
    }
    TrackRandom::Seed(seed);
    return true;
  });

  Driver::AddDump(
      "camera",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        GameManager* gm = GameManager::Instance();
        CameraController* rig = gm ? gm->cameraController.get() : nullptr;
        if (!rig) {
          error = "no follow camera in the loaded scene";
          return std::nullopt;
        }
        return rig->DumpJson();
      });
}

}  // namespace vireon
