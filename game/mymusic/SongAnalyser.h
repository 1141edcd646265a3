#pragma once
// The analysis of a decoded song: beats as the tracker finds them (the tempo may move), bars,
// onsets with their strengths, sections by energy, loudness and true peak. aubio finds beats and
// onsets, libebur128 measures loudness; no SDL, safe on any thread.
#include <atomic>
#include <functional>
#include <string>

#include "game/mymusic/SongAnalysis.h"
#include "game/mymusic/SongDecoder.h"

namespace vireon {

class SongAnalyser {
 public:
  /// Fills `out` from `song` (title, artist, digest and duration copied over). `progress` gets
  /// 0..1 now and then on the calling thread; `cancel` is polled as often. Fails with `error`
  /// ("cancelled", or what is wrong with the audio) and leaves `out` empty.
  static bool Analyse(const DecodedSong& song, SongAnalysis& out, std::string& error,
                      const std::function<void(float)>& progress = {},
                      const std::atomic<bool>* cancel = nullptr);
};

}  // namespace vireon
