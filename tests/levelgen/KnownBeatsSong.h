#pragma once
// A song whose beats and onsets are known exactly: one of our note files (tools/songgen/songs),
// its beats and note starts moved by a tempo map (tempo changes and rubato) and handed over as
// the analysis of a player's song would be. The generator's tests need no audio decoding.
#include <filesystem>
#include <string>
#include <vector>

#include "game/mymusic/SongAnalysis.h"

struct TempoMap {
  /// Tempo factors (beat length times factor) from each beat on: {{0, 1.0}, {32, 0.85}}.
  std::vector<std::pair<int, double>> changes;
  double rubato = 0;        ///< beat lengths swing by this fraction, ...
  double rubatoBeats = 16;  ///< ... over this many beats
  /// Scale every beat so the last one lands where the written song's does (the rendered audio
  /// then lasts as long as the level).
  bool keepLength = true;
};

/// The analysis of `song` (a .song file) under `tempo`; false with `error` when it cannot be
/// read.
bool KnownBeatsAnalysis(const std::filesystem::path& song, const TempoMap& tempo,
                        vireon::SongAnalysis& out, std::string& error);
