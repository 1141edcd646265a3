#pragma once
// The sound device as it comes and goes. Players hold this backend; it sounds through a device
// backend while one is open and through a silent simulated one while none is, so the game
// starts without a device and the song never stops when the device is unplugged. On every
// change each active voice starts again on the new output at the position it had reached.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class DeviceAudioBackend final : public AudioBackend {
 public:
  /// Opens a device backend, or returns nullptr with `error` filled.
  using Opener = std::function<std::shared_ptr<AudioBackend>(std::string* error)>;
  /// Opens a device at once through `open`; when none opens the output is silent.
  /// `retrySeconds`: while silent, the device is tried again this often (0: only on DeviceAdded).
  explicit DeviceAudioBackend(Opener open, double retrySeconds = 5);
  ~DeviceAudioBackend() override;

  std::unique_ptr<AudioVoice> CreateVoice(VoiceKind kind) override;
  /// Passes the frame on to the backend in use, then notices a device lost under the voices
  /// (and reopens) or retries a silent output.
  void Update(double dt) override;
  /// True while no device is open.
  bool simulated() const override { return !device_; }
  const char* name() const override;
  double outputLatency() const override { return inner_->outputLatency(); }
  double startDelay() const override { return inner_->startDelay(); }
  /// Continuous across changes of output (each output has a clock of its own).
  double clock() const override { return inner_->clock() + clockOffset_; }
  void SetMuted(bool muted) override;

  /// A device appeared: a silent output tries to open one.
  void DeviceAdded();
  /// A device went away: if it was ours, the output reopens (on another device, else silent).
  void DeviceRemoved();

  bool deviceOpen() const { return device_ != nullptr; }
  /// Devices opened since start, and times the open one was lost.
  int opens() const { return opens_; }
  int losses() const { return losses_; }

  class Voice;

 private:
  void TryOpen();
  void Reopen(bool tryDevice);
  /// Moves every voice onto `device`, else onto a device opened now (`tryDevice`), else onto a
  /// silent output.
  void SwitchTo(std::shared_ptr<AudioBackend> device, bool tryDevice,
                std::chrono::steady_clock::time_point began);

  Opener open_;
  double retrySeconds_;
  std::shared_ptr<AudioBackend> inner_;   // what the voices sound through now
  std::shared_ptr<AudioBackend> device_;  // inner_ when it is a device, else null
  std::vector<Voice*> voices_;
  double clockOffset_ = 0;
  double openedAt_ = 0;   // clock() when the output last changed
  double silentFor_ = 0;  // seconds of Update since the last try while silent
  bool warnedSilent_ = false;
  int opens_ = 0, losses_ = 0;
};

}  // namespace eng
