#pragma once
// Reads our note format (see docs/songs.md) into a Song. Errors name the line so a
// transcription slip (a bar one eighth short) is caught before anything is rendered.
#include <optional>
#include <string>
#include <string_view>

#include "tools/songgen/Song.h"

namespace vireon::songgen {

class SongParser {
 public:
  /// Parses a whole song text. On failure returns nullopt and sets `error` to
  /// "line N: what is wrong".
  static std::optional<Song> Parse(std::string_view text, std::string& error);

  /// MIDI key of a pitch name such as "c4" (60), "f#5", "bb3"; nullopt if not a pitch.
  static std::optional<int> PitchKey(std::string_view name);
  /// GM percussion key of a drum name such as "bd" (36) or "hh" (42); nullopt if unknown.
  static std::optional<int> DrumKey(std::string_view name);
};

}  // namespace vireon::songgen
