#include "engine/audio/DeviceAudioBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/io/Log.h"

namespace eng {

namespace {
// A device lost this soon after it opened is not opened again at once; the retry does later.
constexpr double kShortLived = 1.0;
}  // namespace

class DeviceAudioBackend::Voice final : public AudioVoice {
 public:
  Voice(DeviceAudioBackend* owner, VoiceKind kind)
      : owner_(owner), kind_(kind), inner_(owner->inner_->CreateVoice(kind)) {
    owner_->voices_.push_back(this);
  }
  ~Voice() override {
    inner_.reset();
    std::erase(owner_->voices_, this);
  }

  void Start(const std::shared_ptr<AudioClip>& clip, double from, bool loop) override {
    clip_ = clip;
    loop_ = loop;
    paused_ = false;
    inner_->Start(clip, from, loop);
  }
  void Halt() override {
    paused_ = false;
    inner_->Halt();
  }
  void Pause() override {
    if (inner_->active()) paused_ = true;
    inner_->Pause();
  }
  void Resume() override {
    paused_ = false;
    inner_->Resume();
  }
  bool active() const override { return inner_->active(); }
  double position() const override { return inner_->position(); }
  double heardPosition() const override { return inner_->heardPosition(); }
  bool heardAdvancing() const override { return inner_->heardAdvancing(); }
  void Seek(double seconds) override { inner_->Seek(seconds); }
  void SetLoop(bool loop) override {
    loop_ = loop;
    inner_->SetLoop(loop);
  }
  void SetGain(float gain) override {
    gain_ = gain;
    inner_->SetGain(gain);
  }

  /// What the listener hears of the voice on the output that is going away (-1: not sounding).
  double Take() const {
    if (!clip_ || !inner_->active()) return -1;
    return paused_ ? inner_->position() : inner_->heardPosition();
  }
  void Drop() { inner_.reset(); }
  /// On the new output: the same clip (when it was sounding), paused if it was, started
  /// so far on that what is heard goes on from `heard` once the new output sounds; `lag`: the
  /// seconds the change took, which a real-time output must make up.
  void Rebuild(AudioBackend& output, double heard, double lag) {
    inner_ = output.CreateVoice(kind_);
    inner_->SetGain(gain_);
    if (heard < 0) {
      paused_ = false;
      return;
    }
    const double length = clip_->length();
    double from = heard + (paused_ ? 0.0 : lag + output.startDelay());
    if (loop_ && length > 0) from = std::fmod(from, length);
    inner_->Start(clip_, std::clamp(from, 0.0, std::max(0.0, length - 1e-3)), loop_);
    if (paused_) inner_->Pause();
  }

 private:
  DeviceAudioBackend* owner_;
  VoiceKind kind_;
  std::unique_ptr<AudioVoice> inner_;
  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  bool paused_ = false;
  float gain_ = 1;
};

DeviceAudioBackend::DeviceAudioBackend(Opener open, double retrySeconds)
    : open_(std::move(open)), retrySeconds_(retrySeconds) {
  std::string error;
  if (auto device = open_(&error)) {
    inner_ = device_ = std::move(device);
    ++opens_;
  } else {
    // CI machines and servers often have no sound at all: the game runs on without it.
    log::Warn("Audio: no audio device ({}), using the simulated backend until one appears", error);
    warnedSilent_ = true;
    inner_ = std::make_shared<SimulatedAudioBackend>();
  }
  openedAt_ = clock();
}

DeviceAudioBackend::~DeviceAudioBackend() {
  // Players hold the backend, so no voice outlives it; the device closes with inner_.
  for (Voice* v : voices_) v->Drop();
}

std::unique_ptr<AudioVoice> DeviceAudioBackend::CreateVoice(VoiceKind kind) {
  return std::make_unique<Voice>(this, kind);
}

const char* DeviceAudioBackend::name() const {
  return inner_->name();
}

void DeviceAudioBackend::SetMuted(bool muted) {
  muted_ = muted;
  inner_->SetMuted(muted);
}

void DeviceAudioBackend::Update(double dt) {
  // The frame's step first: a change of output below then starts from this frame's positions.
  inner_->Update(dt);
  if (device_ && device_->deviceLost()) {
    ++losses_;
    const bool shortLived = clock() - openedAt_ < kShortLived;
    if (shortLived) {
      // Opening it again at once would lose it again every frame: the retry comes back later.
      log::Warn("Audio: the output device went away as soon as it opened; silent for now");
      warnedSilent_ = true;
    } else {
      log::Warn("Audio: the output device went away; opening one again");
    }
    Reopen(!shortLived);
  } else if (!device_ && retrySeconds_ > 0) {
    silentFor_ += std::max(0.0, dt);
    if (silentFor_ >= retrySeconds_) TryOpen();
  }
}

void DeviceAudioBackend::DeviceAdded() {
  if (!device_) TryOpen();
}

void DeviceAudioBackend::DeviceRemoved() {
  if (!device_ || !device_->deviceLost()) return;  // another device, or not gone for us
  ++losses_;
  log::Warn("Audio: the output device went away; opening one again");
  Reopen(true);
}

void DeviceAudioBackend::TryOpen() {
  const auto began = std::chrono::steady_clock::now();
  silentFor_ = 0;
  std::string error;
  auto device = open_(&error);
  if (!device) {
    log::Debug("Audio: still no audio device ({})", error);
    return;
  }
  log::Info("Audio: an audio device is here, sound is back");
  SwitchTo(std::move(device), true, began);
}

void DeviceAudioBackend::Reopen(bool tryDevice) {
  // The old device closes before another opens: SDL_mixer has one mixer per process.
  SwitchTo(nullptr, tryDevice, std::chrono::steady_clock::now());
}

void DeviceAudioBackend::SwitchTo(std::shared_ptr<AudioBackend> device, bool tryDevice,
                                  std::chrono::steady_clock::time_point began) {
  const double now = clock();
  std::vector<double> at;
  at.reserve(voices_.size());
  for (Voice* v : voices_) at.push_back(v->Take());
  for (Voice* v : voices_) v->Drop();
  inner_.reset();
  device_.reset();
  std::string error;
  if (!device && tryDevice) device = open_(&error);
  if (device) {
    inner_ = device_ = std::move(device);
    ++opens_;
    warnedSilent_ = false;
  } else {
    if (!warnedSilent_) log::Warn("Audio: no audio device ({}), silent until one appears", error);
    warnedSilent_ = true;
    inner_ = std::make_shared<SimulatedAudioBackend>();
  }
  silentFor_ = 0;
  // Opening a device can take a while (tens of ms on a busy machine). A real-time output has to
  // make that time up; a silent one counts it with the next frame's step, as the line does.
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double lag = inner_->simulated() ? 0.0 : took;
  clockOffset_ = now + lag - inner_->clock();
  openedAt_ = now + lag;
  inner_->SetMuted(muted_);
  int carried = 0;
  for (size_t i = 0; i < voices_.size(); ++i) {
    voices_[i]->Rebuild(*inner_, at[i], lag);
    carried += at[i] >= 0;
  }
  log::Info("Audio: now on the {} output, {} sounding voices carried over in {:.1f} ms",
            inner_->name(), carried, took * 1000);
}

}  // namespace eng
