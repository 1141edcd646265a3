#pragma once
// Song time of a beat: a constant tempo (first beat and seconds per beat, the shipped songs) or
// a list of detected beat times (a player's song, whose tempo moves). Fractional beats lie
// between their neighbours; beats past either end of a list keep its outer beat length.
#include <vector>

namespace vireon::levelgen {

class BeatClock {
 public:
  BeatClock() = default;
  /// A constant tempo: beat b at firstBeat + b * secondsPerBeat + offset (seconds).
  static BeatClock Constant(double firstBeat, double secondsPerBeat, double offset);
  /// Beat b at beats[b] + offset; `beats` ascending, at least two.
  static BeatClock FromList(std::vector<double> beats, double offset);

  /// Song time (s) of beat `beat` (fractions allowed).
  double Time(double beat) const;
  /// The beat (fractional) at song time t: Time(BeatAt(t)) == t.
  double BeatAt(double t) const;
  /// Seconds from beat k to beat k + 1 at the beat `beat` falls in.
  double BeatLength(double beat) const;
  /// Start of beat k as the floor tiles are cut (k whole).
  double TileStart(double k) const;
  bool constant() const { return beats_.empty(); }

 private:
  double first_ = 0, spb_ = 0.5, offset_ = 0;
  std::vector<double> beats_;
};

}  // namespace vireon::levelgen
