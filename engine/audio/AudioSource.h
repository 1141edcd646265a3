#pragma once
// A sound source on a scene object: the component face of AudioPlayer. The source stops when
// it is disabled or destroyed; with playOnAwake it starts whenever it is enabled.
#include <memory>
#include <string>

#include "engine/audio/AudioPlayer.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSource : public Component {
  ENG_COMPONENT(AudioSource)

 public:
  /// `kind` Music streams the clip on the one song stream; Effect (default) decodes it whole.
  explicit AudioSource(VoiceKind kind = VoiceKind::Effect);
  ~AudioSource() override;

  /// "clip" (a sound resource name), "loop", "volume", "mute", "playOnAwake", "streamed".
  void Fields(FieldList& f) override;

  const std::shared_ptr<AudioClip>& clip() const { return player().clip(); }
  /// Sets the clip (stops the source). The resource name field is left as it is.
  void SetClip(std::shared_ptr<AudioClip> clip);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const { return player().isPlaying(); }
  /// Play position in seconds.
  double time() const { return player().time(); }
  void SetTime(double seconds) { player().SetTime(seconds); }

  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  /// Linear volume 0..1.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  /// The player underneath (made on first use, with the kind fixed then).
  AudioPlayer& player() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string clipName_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  bool playOnAwake_ = false;
  bool streamed_ = false;
  mutable std::unique_ptr<AudioPlayer> player_;
};

}  // namespace eng
