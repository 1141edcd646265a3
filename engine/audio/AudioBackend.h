#pragma once
// What a sound device offers the players: voices that play one clip at a time. Two
// implementations: SdlAudioBackend (SDL_mixer, a real device or SDL's dummy driver) and
// SimulatedAudioBackend (no device; positions advance with the frame clock).
#include <memory>

#include "engine/audio/AudioClip.h"

namespace eng {

/// Music voices stream the clip (one sounds at a time: starting a music voice silences the
/// previous one); effect voices decode the whole clip and mix on their own channel.
enum class VoiceKind { Effect, Music };

class AudioVoice {
 public:
  virtual ~AudioVoice() = default;
  /// Starts `clip` at `from` seconds (0 ≤ from < length).
  virtual void Start(const std::shared_ptr<AudioClip>& clip, double from, bool loop) = 0;
  /// Silences the voice; position() reads 0 afterwards.
  virtual void Halt() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  /// True from Start until the clip ends (not looping), Halt, or another music voice takes
  /// over the stream. A paused voice is still active.
  virtual bool active() const = 0;
  /// Play position in seconds within the clip, as the mixer reports it.
  virtual double position() const = 0;
  /// The position the listener hears now (seconds within the clip): the mixer's position less
  /// the output latency, advancing between the device's buffers. Unsmoothed; see HeardClock.
  virtual double heardPosition() const { return position(); }
  /// False while what is heard stands still although the voice plays: the device is late with
  /// its next buffer (a stalled or paused device), so the heard position holds.
  virtual bool heardAdvancing() const { return true; }
  /// Moves an active voice to `seconds` (0 ≤ seconds < length).
  virtual void Seek(double seconds) = 0;
  virtual void SetLoop(bool loop) = 0;
  /// Linear gain 0..1 (mute is applied by the caller as 0).
  virtual void SetGain(float gain) = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::unique_ptr<AudioVoice> CreateVoice(VoiceKind kind) = 0;
  /// Once per frame with the frame's time in seconds: the simulated clock advances here, the
  /// device backend does its housekeeping.
  virtual void Update(double dt) = 0;
  /// True for the backend without a device.
  virtual bool simulated() const = 0;
  /// "sdl" or "simulated", for logs and dumps.
  virtual const char* name() const = 0;
  /// Seconds from the end of what the mixer has mixed to the listener's ear, measured on the
  /// device's buffers (0 for the simulated backend, whose positions are what is heard).
  virtual double outputLatency() const { return 0; }
  /// Seconds from starting a voice now to its first sample reaching the ear: the wait for the
  /// device's next buffer plus the buffers it keeps queued (0 for the simulated backend).
  virtual double startDelay() const { return outputLatency(); }
  /// The clock heard positions advance with, in seconds: the steady clock for a device, the
  /// sum of Update's steps for the simulated backend.
  virtual double clock() const = 0;
  /// True once the device went away under the voices (unplugged, its server gone): they play
  /// on unheard until the output is opened again. Always false without a device.
  virtual bool deviceLost() const { return false; }
  /// Silences the whole output (the window lost the focus) or lets it sound again.
  virtual void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }

 protected:
  bool muted_ = false;
};

}  // namespace eng
