#pragma once
// The beats of a song from aubio's tracker and the onsets: laid again along the tracker's
// periods on the onset envelope, the tempo octave mended. Internal to SongAnalyser.
#include <vector>

#include "game/mymusic/SongFeatures.h"

namespace vireon::detail {

class BeatPlacer {
 public:
  /// Beat times (seconds, rising) from the tracker's beats `tracked`, the song's features and
  /// its onsets (time order, strengths already 0..1).
  static std::vector<double> Place(const std::vector<double>& tracked, const SongFeatures& f,
                                   const std::vector<SongOnset>& onsets);
};

}  // namespace vireon::detail
