#pragma once
// Turns a parsed Song into audio: MIDI file, FluidSynth render, then SoX for exact length,
// level, fades and encoding. External programs run with argument vectors, never a shell.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/songgen/Loudness.h"
#include "tools/songgen/Song.h"

namespace vireon::songgen {

struct RenderSettings {
  std::filesystem::path soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  std::string fluidsynth = "fluidsynth";
  std::string sox = "sox";
  std::filesystem::path workDir;     ///< scratch folder for the MIDI and raw render
  std::filesystem::path out;         ///< song audio, format from its extension (.ogg, .wav)
  std::filesystem::path preview;     ///< looping excerpt (.ogg); empty: none
  std::filesystem::path meta;        ///< beat metadata JSON; empty: none
  std::filesystem::path keepMidi;    ///< also keep the MIDI file here; empty: no
  int sampleRate = 44100;            ///< Hz
  double previewFadeSeconds = 0.35;  ///< fade-out at the end of a preview (fade-in is 10 ms)
  int oggQuality = 4;                ///< vorbis quality 0..10
  /// Song and preview brought to one loudness and checked against these rules after encoding
  /// (the level songs); none: the peak brought to the song's `level` (the effects).
  std::optional<LoudnessRules> loudness;
  double limiterCeilingDb = -2;  ///< sample peak the limiter keeps under, dBFS (first try)
  /// The level's turns (song seconds): each must be heard (TurnOnsets); a turn the arrangement
  /// gives no onset of its own gets notes (claves and a clap), and one still unheard is refused.
  std::vector<double> turns;
};

class SongRenderer {
 public:
  /// Renders `song` as `settings` asks. Returns false after logging one line to stderr; a song
  /// that cannot be brought within the loudness rules is refused with the rule it breaks.
  static bool Render(const Song& song, const RenderSettings& settings);

  /// The metadata document written next to a song (also used by --check).
  static std::string MetaJson(const Song& song, int sampleRate);

  /// Whole samples of the rendered song.
  static int64_t LengthSamples(const Song& song, int sampleRate);

 private:
  static bool RenderOnce(const Song& song, const RenderSettings& s);
  /// A claves and a clap at each of `seconds` (song time), on the kit (added if none).
  static void AddTurnNotes(Song& song, const std::vector<double>& seconds);
  /// The song and its preview from the synth's render, each at the loudness rules.
  static bool RenderLevelled(const Song& song, const RenderSettings& s,
                             const std::filesystem::path& raw);
};

}  // namespace vireon::songgen
