// The analysis on any sound: the bytes as 8-bit samples (the first byte picks the rate and the
// channels), repeated to two seconds, through SongAnalyser. What comes out must hold the
// promises of SongAnalysis.h: beats and onsets in order inside the song, strengths and energies
// 0..1, sections back to back from 0 to the end, bar starts indexing beats.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/mymusic/SongAnalyser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int kRates[] = {8000, 11025, 16000, 22050};
  vireon::DecodedSong song;
  song.sampleRate = kRates[data[0] % 4];
  song.channels = 1 + (data[0] >> 2) % 2;
  const size_t count = size_t(2 * song.sampleRate) * size_t(song.channels);
  song.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = data[1 + i % (size - 1)];
    song.samples[i] = (float(b) - 128.0f) / 128.0f;
  }
  song.duration = 2;
  vireon::SongAnalysis a;
  std::string error;
  if (!vireon::SongAnalyser::Analyse(song, a, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (size_t i = 0; i < a.beats.size(); ++i)
    if (a.beats[i] < 0 || a.beats[i] > a.duration || (i > 0 && a.beats[i] < a.beats[i - 1]))
      __builtin_trap();
  for (int d : a.downbeats)
    if (d < 0 || size_t(d) >= a.beats.size()) __builtin_trap();
  for (size_t i = 0; i < a.onsets.size(); ++i)
    if (!(a.onsets[i].strength >= 0 && a.onsets[i].strength <= 1) ||
        (i > 0 && a.onsets[i].time < a.onsets[i - 1].time))
      __builtin_trap();
  if (a.sections.empty() || a.sections.front().start != 0 || a.sections.back().end != a.duration)
    __builtin_trap();
  for (size_t i = 0; i < a.sections.size(); ++i)
    if (!(a.sections[i].energy >= 0 && a.sections[i].energy <= 1) ||
        (i > 0 && a.sections[i].start != a.sections[i - 1].end))
      __builtin_trap();
  if (!std::isfinite(a.loudnessLufs) || !std::isfinite(a.truePeakDb)) __builtin_trap();
  return 0;
}
