#pragma once
// Audio through SDL_mixer: the song streams as Mix_Music (position read and set with
// Mix_GetMusicPosition / Mix_SetMusicPosition), effects play as Mix_Chunk on mixer channels.
// Works with a real device and with SDL_AUDIODRIVER=dummy (no sound, real-time positions).
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace eng {

struct AudioDeviceSettings {
  int frequency = 44100;  ///< output sample rate (Hz)
  int chunkSize = 1024;   ///< device buffer in sample frames; the latency is counted in these
  int mixChannels = 32;   ///< effect channels
};

class SdlAudioBackend final : public AudioBackend {
 public:
  /// Opens the default audio device. Returns nullptr with `error` filled when SDL has no
  /// working audio driver or the device does not open, or when a device is already open
  /// (SDL_mixer has one mixer per process).
  static std::shared_ptr<SdlAudioBackend> Open(const AudioDeviceSettings& settings,
                                               std::string* error);
  /// Stops everything, releases the decoded data of every clip played, closes the device.
  ~SdlAudioBackend() override;

  std::unique_ptr<AudioVoice> CreateVoice(VoiceKind kind) override;
  /// Restarts looped effects that were started from an offset (mixer channels can only loop
  /// a whole chunk).
  void Update(double dt) override;
  bool simulated() const override { return false; }
  const char* name() const override { return "sdl"; }
  void SetMuted(bool muted) override;
  /// The device buffer sounding while the next is mixed, plus the buffers the device asked
  /// for back to back when it started (its queue).
  double outputLatency() const override;
  double startDelay() const override;
  double clock() const override;
  /// SDL stopped the device (SDL_AUDIODEVICEREMOVED): the mixer runs on into nothing.
  bool deviceLost() const override;

  struct State;
  class MusicVoice;
  class ChunkVoice;

 private:
  explicit SdlAudioBackend(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace eng
