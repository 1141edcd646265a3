#pragma once
// Audio without a device for headless runs: voices keep a play position that moves only with
// the frame clock, so a script gives the same song times on every run.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class SimulatedAudioBackend final : public AudioBackend {
 public:
  SimulatedAudioBackend();
  ~SimulatedAudioBackend() override;

  std::unique_ptr<AudioVoice> CreateVoice(VoiceKind kind) override;
  /// Advances every playing voice by `dt` seconds; a voice at its clip's end loops or stops.
  void Update(double dt) override;
  bool simulated() const override { return true; }
  const char* name() const override { return "simulated"; }
  double clock() const override;

  class Voice;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace eng
