// Driver dump of the level song, for checking that the song follows the line's clock.
#include <nlohmann/json.hpp>

#include "apps/vireon/Driver.h"
#include "engine/audio/AudioSystem.h"
#include "game/audio/AudioManager.h"
#include "game/core/TimingSettings.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterContentCommands) {
  // {"time": seconds, "playing": bool, "muted": bool, "clip": name or null, "length": seconds,
  //  the timing figures: "heard" (what the song clock follows, offset taken off), "heardEstimate"
  //  (the device's unsmoothed estimate), "smoothingErrorMs", "outputLatencyMs",
  //  "audioOffsetMs", "visualOffsetMs", "audioBackend", "seeks" (times the song was moved)}
  Driver::AddDump(
      "song", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json j = {{"time", 0.0},
                            {"playing", false},
                            {"muted", false},
                            {"clip", nullptr},
                            {"length", 0.0}};
        auto backend = eng::AudioSystem::backend();
        j["outputLatencyMs"] = backend ? backend->outputLatency() * 1000 : 0.0;
        j["audioBackend"] = backend ? backend->name() : "none";
        j["audioOffsetMs"] = TimingSettings::audioOffsetMs();
        j["visualOffsetMs"] = TimingSettings::visualOffsetMs();
        j["heard"] = 0.0;
        j["heardEstimate"] = 0.0;
        j["smoothingErrorMs"] = 0.0;
        j["seeks"] = 0;
        if (AudioManager::HasInstance()) {
          AudioManager* am = AudioManager::Instance();
          j["time"] = am->GetMusicTime();
          j["heard"] = am->GetHeardTime();
          j["seeks"] = am->musicSeeks();
          if (eng::AudioSource* bgm = am->BGM.get()) {
            j["heardEstimate"] = bgm->player().heardEstimate();
            j["smoothingErrorMs"] = bgm->player().heardError() * 1000;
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
