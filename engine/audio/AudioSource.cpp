/*
 * Keeps the sound settings in plain fields and forwards playback to an AudioPlayer made on first
 * use. Setters write both, so the two agree; loading through Fields touches only the fields, and
 * Awake then brings the player level.
 */
#include "engine/audio/AudioSource.h"

namespace eng {

AudioSource::AudioSource(VoiceKind kind) : streamed_(kind == VoiceKind::Music) {}

AudioSource::~AudioSource() = default;

void AudioSource::Fields(FieldList& f) {
  f("clip", clipName_)("loop", loop_)("volume", volume_)("mute", mute_)(
      "playOnAwake", playOnAwake_)("streamed", streamed_);
}

AudioPlayer& AudioSource::player() const {
  if (!player_) {
    // streamed_ is read only here, so a value loaded once the player exists no longer changes its
    // kind.
    player_ = std::make_unique<AudioPlayer>(streamed_ ? VoiceKind::Music : VoiceKind::Effect);
    player_->SetLoop(loop_);
    player_->SetVolume(volume_);
    player_->SetMute(mute_);
  }
  return *player_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  player().SetClip(std::move(clip));
}

void AudioSource::Play() {
  player().Play();
}
void AudioSource::Stop() {
  player().Stop();
}
void AudioSource::Pause() {
  player().Pause();
}
void AudioSource::UnPause() {
  player().UnPause();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  player().SetLoop(loop);
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  player().SetVolume(volume);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  player().SetMute(mute);
}

void AudioSource::Awake() {
  // Fields loaded from a scene or copied by Instantiate arrive before Awake.
  AudioPlayer& p = player();
  p.SetLoop(loop_);
  p.SetVolume(volume_);
  p.SetMute(mute_);
  // A clip set before Awake wins over the resource name.
  if (!clipName_.empty() && !p.clip()) p.SetClip(AudioClip::LoadResource(clipName_));
}

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
  // Tests the pointer instead of calling player(), which would build a player just to stop it.
  if (player_) player_->Stop();
}

void AudioSource::OnDestroy() {
  if (player_) player_->Stop();
}

}  // namespace eng
