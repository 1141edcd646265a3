#pragma once
// The process's audio backend, chosen once at start: the simulated one for headless runs,
// otherwise SDL_mixer on whatever device comes and goes (DeviceAudioBackend: silent on the
// simulated one while there is none). SDL's device events reach it through an event watch.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"

namespace eng {

class FrameLoop;

struct AudioSettings {
  bool headless = false;         ///< true: no device, positions follow the frame clock
  AudioDeviceSettings device{};  ///< used when a device is opened
};

class AudioSystem {
 public:
  /// Replaces the running backend (players made before keep theirs alive). Returns the new one.
  static std::shared_ptr<AudioBackend> Start(const AudioSettings& settings);
  /// Start, with the device opened on a thread of its own: finding and opening it (PulseAudio,
  /// then ALSA) takes a tenth of a second or more, which the window's first frame need not
  /// wait for. Call after the video subsystem is up (SDL's subsystem start is not thread-safe).
  /// The first call that needs the backend waits for it; Update skips frames until then.
  static void StartInBackground(const AudioSettings& settings);
  /// The running backend; a simulated one is started when nothing was started yet.
  static std::shared_ptr<AudioBackend> backend();
  /// Installs a backend directly (tests).
  static void SetBackend(std::shared_ptr<AudioBackend> backend);
  /// Once per frame from the frame loop, with the frame's delta time in seconds; acts on the
  /// device events SDL reported since the last frame.
  static void Update(double dt);
  /// Hooks Update into the frame loop's first phase with the frame's unscaled delta time
  /// (sound runs on its own clock, not the game's time scale). Returns the hook id.
  static int AttachTo(FrameLoop& loop);
  /// Drops the running backend; the device closes once the last player using it is gone.
  static void Shutdown();
};

}  // namespace eng
