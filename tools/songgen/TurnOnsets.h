#pragma once
// Whether a player hears each turn of a level in its song: a turn needs an onset of its own,
// one that stands out from the half second around it in at least one of three bands (low:
// kick and bass, middle: the chords and the tune, high: hats, claps and attacks). Judging a turn
// against the level's typical beat instead lets a turn pass on the loud beat next to it, or on
// a hi-hat that ticks as loudly between the turns as on them.
//
// The strength is a log-magnitude spectral flux: every third-of-an-octave band's rise in
// decibels over 10 ms, summed within each of the three bands.
#include <string>
#include <vector>

namespace vireon::songgen {

struct TurnOnsetRules {
  double atTurnSeconds = 0.03;        ///< an onset within this of the turn is the turn's own
  double neighbourhoodSeconds = 0.5;  ///< the stretch around the turn it is judged against
  double clearSeconds = 0.06;         ///< left out of the neighbourhood either side of the turn
  /// The turn's onset against the neighbourhood's mean flux, in one band (the weakest turns the
  /// outside detectors missed measured 2.8 to 4.4; turns with a note of their own, 6 and up).
  double minRatio = 6;
  /// ...and at least this share of the band's median onset at the song's beats, so that a
  /// rustle in a quiet bar does not count as a note.
  double minShareOfBeat = 0.35;
  /// The three bands together at the turn against their median at the beats: a turn is a beat
  /// the player taps, at least half as strong as the song's typical one.
  double minShareOfBeatAll = 0.5;
};

struct TurnOnset {
  double seconds = 0;  ///< song time of the turn
  double ratio = 0;    ///< the best band's onset against its neighbourhood
  int band = -1;       ///< that band: 0 low, 1 middle, 2 high
  double ofBeat = 0;   ///< all bands' onset against their median at the song's beats
  bool heard = false;
};

class TurnOnsets {
 public:
  static constexpr int kBands = 3;
  /// Band names, for reports.
  static const char* BandName(int band);

  /// The onset strength of mono samples at `rate` Hz, per band.
  TurnOnsets(const std::vector<float>& mono, int rate);

  /// Strongest flux of `band` (kBands: all together) within `window` seconds of `seconds`.
  double StrengthAt(int band, double seconds, double window) const;
  /// Mean flux of `band` over [from, to), leaving out (clearFrom, clearTo).
  double MeanAround(int band, double from, double to, double clearFrom, double clearTo) const;

  /// Judges every turn against its neighbourhood; `beats` are the song's beat times, whose
  /// median onset sets each band's floor.
  std::vector<TurnOnset> Judge(const std::vector<double>& turns, const std::vector<double>& beats,
                               const TurnOnsetRules& rules = {}) const;

 private:
  std::vector<double> flux_[kBands + 1];  ///< per step of hop_ samples, centred on its window
  int rate_ = 44100;
  int hop_ = 220;
  int size_ = 1024;
};

}  // namespace vireon::songgen
