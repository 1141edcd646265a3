/*
 * Drives one backend voice through a stopped, playing or paused state. Settings are kept here and
 * passed on to the voice, while the position comes from the voice unless the player is stopped,
 * when the pending start stands in for it. Because a voice can end by itself, methods that depend
 * on the state call Sync first. Starts, stops and seeks reset the smoothing clock, so heardTime
 * does not glide across a jump.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"

namespace eng {

AudioPlayer::AudioPlayer(std::shared_ptr<AudioBackend> backend, VoiceKind kind)
    : backend_(std::move(backend)), kind_(kind), voice_(backend_->CreateVoice(kind)) {}

AudioPlayer::AudioPlayer(VoiceKind kind) : AudioPlayer(AudioSystem::backend(), kind) {}

AudioPlayer::~AudioPlayer() {
  voice_.reset();  // the voice goes before the backend it belongs to
}

void AudioPlayer::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again neither interrupts playback nor loses a pending start.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
  heard_.Reset();
}

void AudioPlayer::Play() {
  if (!clip_) return;
  Sync();
  // The pending start is used once. After Sync, a clip that ran out counts as stopped, whereas a
  // playing or paused one restarts from 0.
  const double from = state_ == State::Stopped ? pending_ : 0;
  pending_ = 0;
  voice_->SetGain(mute_ ? 0.f : volume_);
  voice_->Start(clip_, from, loop_);
  heard_.Reset();
  // A voice that did not become active leaves the player stopped.
  state_ = voice_->active() ? State::Playing : State::Stopped;
}

void AudioPlayer::Stop() {
  voice_->Halt();
  state_ = State::Stopped;
  pending_ = 0;
  heard_.Reset();
}

void AudioPlayer::Pause() {
  Sync();
  if (state_ != State::Playing) return;
  voice_->Pause();
  state_ = State::Paused;
}

void AudioPlayer::UnPause() {
  Sync();
  if (state_ != State::Paused) return;
  voice_->Resume();
  state_ = State::Playing;
}

bool AudioPlayer::isPlaying() const {
  Sync();
  return state_ == State::Playing;
}

bool AudioPlayer::isPaused() const {
  Sync();
  return state_ == State::Paused;
}

double AudioPlayer::time() const {
  Sync();
  return state_ == State::Stopped ? pending_ : voice_->position();
}

void AudioPlayer::SetTime(double seconds) {
  Sync();
  const double t = Clamp(seconds);
  if (state_ == State::Stopped) {
    pending_ = t;
  } else {
    voice_->Seek(t);
  }
  heard_.Reset();
}

double AudioPlayer::heardEstimate() const {
  Sync();
  return state_ == State::Stopped ? pending_ : voice_->heardPosition();
}

double AudioPlayer::heardTime() const {
  Sync();
  if (state_ == State::Stopped) {
    heard_.Reset();
    return pending_;
  }
  // A device late with its buffer holds what is heard: no prediction runs ahead of it then.
  const bool advancing = state_ == State::Playing && voice_->heardAdvancing();
  return heard_.Update(backend_->clock(), voice_->heardPosition(), advancing);
}

void AudioPlayer::SetLoop(bool loop) {
  loop_ = loop;
  voice_->SetLoop(loop);
}

void AudioPlayer::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.f, 1.f);
  voice_->SetGain(mute_ ? 0.f : volume_);
}

void AudioPlayer::SetMute(bool mute) {
  mute_ = mute;
  voice_->SetGain(mute_ ? 0.f : volume_);
}

void AudioPlayer::Sync() const {
  // Const getters may change the state here, which is why it is mutable. Paused voices stay active
  // and are not mistaken for ended ones.
  if (state_ != State::Stopped && !voice_->active()) state_ = State::Stopped;
}

double AudioPlayer::Clamp(double seconds) const {
  // For a 3 s clip, 5 becomes 2.999. Without a clip every position becomes 0, so set the clip
  // before the time.
  const double length = clip_ ? clip_->length() : 0;
  // A position at the very end would end the clip before it is heard; keep it just inside.
  return std::clamp(seconds, 0.0, std::max(0.0, length - 1e-3));
}

}  // namespace eng
