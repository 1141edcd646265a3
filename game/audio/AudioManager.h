#pragma once
// The one player of all the game's sound: the level song, effects by name and the level song
// previews of the menu. The level song is the time base of a run: the line reads and moves its
// position every frame. Every source is an AudioSource on the manager's own object.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentSingleton.h"

namespace vireon {

class AudioManager : public eng::ComponentSingleton<AudioManager> {
  ENG_COMPONENT(AudioManager)

 public:
  /// Music switch: when off, a newly loaded song does not start by itself.
  bool turnBGM = false;
  /// Effects switch: when off, PlaySound plays nothing.
  bool turnSound = false;
  /// The level song's source, or empty.
  eng::Handle<eng::AudioSource> BGM;
  /// One cached source per effect name; never removed.
  std::map<std::string, eng::Handle<eng::AudioSource>, std::less<>> audioDict;
  /// One cached, looping source per preview name; never removed.
  std::map<std::string, eng::Handle<eng::AudioSource>, std::less<>> Audition;
  /// Name of the last preview started.
  std::string AuditionPlayingID;

  /// "turnBGM", "turnSound", "AuditionPlayingID".
  void Fields(eng::FieldList& f) override;
  /// Registers the instance and puts the game's audio listener on this object.
  void Awake() override;

  /// Plays the effect "Audios/Effs/" + name (from the start when `restart` or not playing).
  void PlaySound(std::string_view name, bool restart = true, bool loop = false);
  /// Replaces the level song with `clip` (stopping the preview); starts it only with music on,
  /// and mutes it while the player's music setting is off.
  /// A one-step timed sequence: its work is done at once, it ends on the next frame.
  void LoadMusic(std::shared_ptr<eng::AudioClip> clip, bool loop);
  /// The settings' music switch: turnBGM = on; the song is heard or muted at once (it keeps
  /// running either way: it is the run's clock); the menu preview resumes or stops.
  void SetMusicSwitch(bool on);
  /// Plays the song from 0 whatever the music switch says (the start of a run); with music
  /// off it runs muted.
  void PlayMusic(bool loop);
  void StopMusic();
  /// Fades the song out over `seconds`, then stops it (a death: the song dies away rather than
  /// cuts). Its position keeps moving during the fade. Any later song call ends the fade.
  void FadeOutMusic(float seconds);
  void PauseMusic();
  /// Continues a paused song from where it was held.
  void ResumeMusic();
  /// The song's play position in seconds; 0 without a song.
  float GetMusicTime() const;
  /// Moves the song's play position (seconds), if there is a song.
  void SetMusicTime(float seconds);
  /// Times the song was moved since start (the run's start, the line's resyncs, revivals).
  int musicSeeks() const { return musicSeeks_; }
  /// The position the listener hears now (seconds): the backend's heard position (the mixer's
  /// less its output latency, smoothed so that it never steps back and drifts toward the
  /// device) less the player's audio offset; a seek or a restart is followed at once.
  float GetHeardTime();
  /// Moves the song so that GetHeardTime() reads `seconds` from now on.
  void SetHeardTime(float seconds);
  /// Seconds between the play position and what is heard (latency + audio offset).
  static double HeardDelay();
  /// Starts the preview "Audios/Audition/" + name from 0, unless the level song is playing.
  void PlayAudition(std::string_view name);
  /// Stops the first preview found playing.
  void StopAudition();
  /// Starts the last preview again when no song is playing.
  void ResumAudition();

  /// Reads the player's saved music setting (the record's OpenBGM), asked when a preview
  /// starts. Unset: the music switch turnBGM is used.
  static void SetMusicSettingReader(std::function<bool()> openBGM);

  /// LoadMusic's work, without the timed sequence around it.
  void LoadMusicNow(std::shared_ptr<eng::AudioClip> clip, bool loop);

 private:
  eng::AudioSource* AddSource(bool streamed);
  /// The source of AuditionPlayingID, or null.
  eng::AudioSource* CurrentAudition() const;
  void StopCurrentAudition();
  bool SongPlaying() const;
  bool MusicOn() const;
  void EndFade();
  float songVolume_ = 1.0f;  // the song's volume before a fade
  int musicSeeks_ = 0;
};

}  // namespace vireon
