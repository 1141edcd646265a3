#pragma once
// What one pass over a song's mono mix measures for the analysis: aubio's beat tracker and onset
// detector, the energy of each hop in three bands, and pitch classes. Internal to SongAnalyser.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "game/mymusic/SongAnalysis.h"

namespace vireon::detail {

// aubio's frame sizes for the sample rate: about 23 ms windows, 5.8 ms hops at 22.05 kHz, so a
// beat or onset lands within a few milliseconds of where it was played.
struct Frames {
  unsigned window = 1024, hop = 256;
};
inline Frames FramesFor(int rate) {
  if (rate <= 16000) return {256, 64};
  if (rate <= 32000) return {512, 128};
  return {1024, 256};
}

/// FFT size of the pitch classes (about 93 ms at 22.05 kHz).
constexpr size_t kChromaFft = 2048;

struct SongFeatures {
  /// One pass over `mono` at `rate` Hz; `progress` goes from `from` to `to`. False when aubio
  /// cannot be set up or `cancel` was raised.
  static bool Measure(const std::vector<float>& mono, int rate, SongFeatures& out,
                      const std::function<void(float)>& progress, float from, float to,
                      const std::atomic<bool>* cancel);

  std::vector<double> beats;      // the tracker's beats
  std::vector<SongOnset> onsets;  // strengths still raw
  std::vector<float> lowEnergy;   // per hop: mean square below ~150 Hz
  std::vector<float> energy;      // per hop: mean square
  std::vector<float> deepEnergy;  // per hop: mean square below ~90 Hz, steeper (bass notes)
  std::vector<float> flux;        // per hop: the onset detector's descriptor
  std::vector<std::array<float, 12>> chroma;  // every `chromaStep` hops, from sample 0
  size_t chromaStep = 4;
  double chromaCentre = 0;  // seconds from a chroma frame's start to its centre
  double hopSeconds = 0;
};

inline bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

/// The middle value (the upper one of an even count); 0 for none.
double Median(std::vector<double> v);

// Mean of `v` over the hops from `t0` to `t1` seconds.
double MeanOver(const std::vector<float>& v, double hop, double t0, double t1);

}  // namespace vireon::detail
