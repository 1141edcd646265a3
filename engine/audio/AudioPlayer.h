#pragma once
// One playing sound with the controls a scene's audio source offers: clip, play, stop,
// pause, loop, volume, mute and the play position. Backend-neutral; the AudioSource component
// wraps one of these.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/HeardClock.h"

namespace eng {

class AudioPlayer {
 public:
  /// A player on `backend` (kept alive by the player). Music players stream their clip and
  /// share the one song stream; effect players decode it whole.
  AudioPlayer(std::shared_ptr<AudioBackend> backend, VoiceKind kind);
  /// A player on the running backend (AudioSystem::backend()).
  explicit AudioPlayer(VoiceKind kind = VoiceKind::Effect);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  /// Changing the clip stops the player.
  void SetClip(std::shared_ptr<AudioClip> clip);

  /// Starts the clip from the position set with SetTime since the last stop (else from 0).
  /// When already playing or paused, starts again from the beginning.
  void Play();
  /// Stops; the position returns to 0.
  void Stop();
  /// Holds the position; UnPause continues from it.
  void Pause();
  void UnPause();

  /// True while the clip sounds (false when paused, stopped or ended).
  bool isPlaying() const;
  bool isPaused() const;

  /// Play position in seconds (0 when stopped; the pending start when set while stopped).
  double time() const;
  /// Moves the play position (seconds, clamped into the clip). While stopped, the next Play
  /// starts there.
  void SetTime(double seconds);
  /// The position the listener hears now (seconds; the device's latency taken off), smoothed:
  /// it never steps back between reads and drifts toward the device's estimate. A start or a
  /// seek is followed at once. Stopped: as time().
  double heardTime() const;
  /// The device's unsmoothed estimate of the heard position (seconds).
  double heardEstimate() const;
  /// The estimate minus the smoothed position at the last heardTime (seconds).
  double heardError() const { return heard_.error(); }

  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  /// Linear volume 0..1.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  VoiceKind kind() const { return kind_; }

 private:
  enum class State { Stopped, Playing, Paused };
  void Sync() const;  // notices a clip that ended on its own
  double Clamp(double seconds) const;

  std::shared_ptr<AudioBackend> backend_;
  VoiceKind kind_;
  std::unique_ptr<AudioVoice> voice_;
  std::shared_ptr<AudioClip> clip_;
  mutable State state_ = State::Stopped;
  double pending_ = 0;  // start position for the next Play
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  mutable HeardClock heard_;
};

}  // namespace eng
