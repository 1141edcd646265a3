#pragma once
// How strongly a rendered song announces each moment: a log-magnitude spectral flux (the rise
// of every frequency band from one 5 ms step to the next, against the loudest of its neighbours
// a step before, so a vibrato does not count) of the song's audio, as the song tool measures it.
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/songgen/TurnOnsets.h"

class SongOnsets {
 public:
  /// The song's onset strength, from an OGG file; nullopt when it cannot be decoded.
  static std::optional<SongOnsets> FromOgg(const std::filesystem::path& file);
  /// From mono samples at `rate` Hz.
  SongOnsets(const std::vector<float>& mono, int rate);

  /// The strongest onset within `window` seconds either side of `seconds` (song time).
  double StrengthAt(double seconds, double window = 0.03) const;

 private:
  vireon::songgen::TurnOnsets onsets_;  ///< read with all bands together
};
