#pragma once
// The one player of all the game's sound: the level song, effects by name and the level
// song previews of the menu. The level song is the time base of a run: the line reads and
// moves its position every frame.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"

namespace vireon {

class AudioManager {
 public:
  using Source = eng::AudioPlayer;
  /// Finds a clip by resource name ("Audios/Effs/tap"); nullptr when there is none.
  using ClipLoader = std::function<std::shared_ptr<eng::AudioClip>(const std::string& name)>;

  /// The manager, created on first use; lives for the whole process.
  static AudioManager& Instance();
  /// Drops the manager and every source (tests; the next Instance makes a fresh one).
  static void ResetInstance();

  /// Music switch: when off, a newly loaded song does not start by itself.
  bool turnBGM = false;
  /// Effects switch: when off, PlaySound plays nothing.
  bool turnSound = false;
  /// The level song's source, or null.
  std::unique_ptr<Source> BGM;
  /// One cached source per effect name; never removed.
  std::map<std::string, std::unique_ptr<Source>, std::less<>> audioDict;
  /// One cached, looping source per preview name; never removed.
  std::map<std::string, std::unique_ptr<Source>, std::less<>> Audition;
  /// Name of the last preview started.
  std::string AuditionPlayingID;

  /// Plays the effect "Audios/Effs/" + name (from the start when `restart` or not playing).
  void PlaySound(std::string_view name, bool restart = true, bool loop = false);
  /// Replaces the level song with `clip` (stopping any preview); starts it only with music on.
  void LoadMusic(std::shared_ptr<eng::AudioClip> clip, bool loop);
  /// Plays the song from 0 whatever the music switch says (the start of a run).
  void PlayMusic(bool loop);
  void StopMusic();
  void PauseMusic();
  /// The song's play position in seconds; 0 without a song.
  float GetMusicTime() const;
  /// Moves the song's play position (seconds), if there is a song.
  void SetMusicTime(float seconds);
  /// Starts the preview "Audios/Audition/" + name from 0, unless the level song is playing.
  void PlayAudition(std::string_view name);
  /// Stops the first preview found playing.
  void StopAudition();
  /// Starts the last preview again when no song is playing.
  void ResumAudition();

  /// Where clips come from; the default looks for name + ".ogg" or ".wav" under the roots.
  void SetClipLoader(ClipLoader loader);
  /// Folders searched by the default loader, first match wins (default: "content").
  void SetResourceRoots(std::vector<std::filesystem::path> roots);
  /// Reads the player's saved music setting (the record's OpenBGM), asked when a preview
  /// starts. Unset: the music switch turnBGM is used.
  void SetMusicSetting(std::function<bool()> openBGM);

 private:
  AudioManager();
  std::shared_ptr<eng::AudioClip> LoadClip(const std::string& name) const;
  bool SongPlaying() const;

  ClipLoader loader_;
  std::vector<std::filesystem::path> roots_{"content"};
  std::function<bool()> openBGM_;
};

}  // namespace vireon
