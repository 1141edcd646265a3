#pragma once
// Standard MIDI File (format 1) writer for a parsed Song.
#include <cstdint>
#include <vector>

#include "tools/songgen/Song.h"

namespace vireon::songgen {

class MidiWriter {
 public:
  /// The whole .mid file: a tempo track, then one track per song track. The files end with
  /// the song's tail so the synth keeps rendering the ring-out.
  static std::vector<uint8_t> Write(const Song& song);
};

}  // namespace vireon::songgen
