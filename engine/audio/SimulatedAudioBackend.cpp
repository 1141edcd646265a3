#include "engine/audio/SimulatedAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Voices may outlive the backend object (players hold it by shared pointer, but be safe
// anyway): they share this registry with it.
struct SimulatedAudioBackend::State {
  std::vector<Voice*> voices;
  Voice* music = nullptr;  // the one music voice that owns the song stream
  double clock = 0;        // seconds of Update steps
};

class SimulatedAudioBackend::Voice final : public AudioVoice {
 public:
  Voice(std::shared_ptr<State> state, VoiceKind kind) : state_(std::move(state)), kind_(kind) {
    state_->voices.push_back(this);
  }
  ~Voice() override {
    auto& v = state_->voices;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (state_->music == this) state_->music = nullptr;
  }

  void Start(const std::shared_ptr<AudioClip>& clip, double from, bool loop) override {
    clip_ = clip;
    length_ = clip ? clip->length() : 0;
    position_ = from;
    loop_ = loop;
    paused_ = false;
    active_ = clip != nullptr;
    if (kind_ == VoiceKind::Music && active_) {
      if (state_->music && state_->music != this) state_->music->Halt();
      state_->music = this;
    }
  }
  void Halt() override {
    active_ = false;
    paused_ = false;
    position_ = 0;
    if (state_->music == this) state_->music = nullptr;
  }
  void Pause() override { paused_ = active_; }
  void Resume() override { paused_ = false; }
  bool active() const override { return active_; }
  double position() const override { return active_ ? position_ : 0; }
  void Seek(double seconds) override {
    if (active_) position_ = seconds;
  }
  void SetLoop(bool loop) override { loop_ = loop; }
  void SetGain(float) override {}

  void Advance(double dt) {
    if (!active_ || paused_) return;
    position_ += dt;
    if (position_ < length_) return;
    if (loop_ && length_ > 0) {
      position_ = std::fmod(position_, length_);
    } else {
      Halt();
    }
  }

 private:
  std::shared_ptr<State> state_;
  VoiceKind kind_;
  std::shared_ptr<AudioClip> clip_;
  double length_ = 0;
  double position_ = 0;
  bool loop_ = false;
  bool paused_ = false;
  bool active_ = false;
};

SimulatedAudioBackend::SimulatedAudioBackend() : state_(std::make_shared<State>()) {}
SimulatedAudioBackend::~SimulatedAudioBackend() = default;

std::unique_ptr<AudioVoice> SimulatedAudioBackend::CreateVoice(VoiceKind kind) {
  return std::make_unique<Voice>(state_, kind);
}

double SimulatedAudioBackend::clock() const {
  return state_->clock;
}

void SimulatedAudioBackend::Update(double dt) {
  if (dt <= 0) return;
  state_->clock += dt;
  // A voice that ends may halt itself but never adds or removes voices, so walking the list
  // directly is safe.
  for (Voice* v : state_->voices) v->Advance(dt);
}

}  // namespace eng
