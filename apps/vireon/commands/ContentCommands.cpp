// Driver dump of the level song, for checking that the song follows the line's clock.
#include <nlohmann/json.hpp>

#include "apps/vireon/Driver.h"
#include "game/audio/AudioManager.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterContentCommands) {
  // {"time": seconds, "playing": bool, "muted": bool, "clip": name or null, "length": seconds}
  Driver::AddDump(
      "song", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json j = {{"time", 0.0},
                            {"playing", false},
                            {"muted", false},
                            {"clip", nullptr},
                            {"length", 0.0}};
        if (AudioManager::HasInstance()) {
          AudioManager* am = AudioManager::Instance();
          j["time"] = am->GetMusicTime();
          if (eng::AudioSource* bgm = am->BGM.get()) {
            j["playing"] = bgm->isPlaying();
            j["muted"] = bgm->mute() || bgm->volume() <= 0;
            if (const auto& clip = bgm->clip()) {
              j["clip"] = clip->name();
              j["length"] = clip->length();
            }
          }
        }
        return j.dump();
      });
}

}  // namespace vireon
