#pragma once
// Turns a parsed Song into audio: MIDI file, FluidSynth render, then SoX for exact length,
// level, fades and encoding. External programs run with argument vectors, never a shell.
#include <filesystem>
#include <string>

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
};

class SongRenderer {
 public:
  /// Renders `song` as `settings` asks. Returns false after logging one line to stderr.
  static bool Render(const Song& song, const RenderSettings& settings);

  /// The metadata document written next to a song (also used by --check).
  static std::string MetaJson(const Song& song, int sampleRate);

  /// Whole samples of the rendered song.
  static int64_t LengthSamples(const Song& song, int sampleRate);
};

}  // namespace vireon::songgen
