/*
 * Converts between beat numbers and song seconds in both directions. An empty beat list selects
 * the constant-tempo formula. In list form a position between two beats is interpolated linearly,
 * and one past either end is extrapolated with the outer interval; Time and BeatAt cut the song
 * into the same pieces, which makes them inverses.
 */
#include "game/levelgen/BeatClock.h"

#include <algorithm>
#include <cmath>

namespace vireon::levelgen {

BeatClock BeatClock::Constant(double firstBeat, double secondsPerBeat, double offset) {
  BeatClock c;
  c.first_ = firstBeat;
  c.spb_ = secondsPerBeat;
  c.offset_ = offset;
  return c;
}

BeatClock BeatClock::FromList(std::vector<double> beats, double offset) {
  BeatClock c;
  c.beats_ = std::move(beats);
  c.offset_ = offset;
  c.first_ = c.beats_.front();
  c.spb_ = c.beats_[1] - c.beats_[0];
  return c;
}

double BeatClock::Time(double beat) const {
  // The constant form is written exactly as the first generator wrote it: the shipped scenes
  // keep their last digits.
  if (beats_.empty()) return first_ + beat * spb_ + offset_;
  // The last index, not the count: beats {1.0, 1.5, 2.1} give n = 2, and Time(1.5) is 1.5 + 0.5 *
  // 0.6 = 1.8 before the offset.
  const double n = double(beats_.size() - 1);
  if (beat <= 0) return beats_[0] + beat * (beats_[1] - beats_[0]) + offset_;
  // Takes the last beat itself too, so k + 1 below stays inside the list.
  if (beat >= n) {
    const std::size_t last = beats_.size() - 1;
    return beats_[last] + (beat - n) * (beats_[last] - beats_[last - 1]) + offset_;
  }
  const std::size_t k = static_cast<std::size_t>(std::floor(beat));
  const double f = beat - double(k);
  if (f == 0) return beats_[k] + offset_;
  return beats_[k] + f * (beats_[k + 1] - beats_[k]) + offset_;
}

double BeatClock::BeatAt(double t) const {
  if (beats_.empty()) return (t - first_ - offset_) / spb_;
  const double s = t - offset_;
  const std::size_t last = beats_.size() - 1;
  if (s <= beats_[0]) return (s - beats_[0]) / (beats_[1] - beats_[0]);
  if (s >= beats_[last])
    return double(last) + (s - beats_[last]) / (beats_[last] - beats_[last - 1]);
  // Finds the first beat later than s; the one before it opens the interval. The two tests above
  // leave s strictly between the outer beats, so both k and k + 1 exist.
  const auto it = std::upper_bound(beats_.begin(), beats_.end(), s);
  const std::size_t k = std::size_t(it - beats_.begin()) - 1;
  return double(k) + (s - beats_[k]) / (beats_[k + 1] - beats_[k]);
}

double BeatClock::BeatLength(double beat) const {
  if (beats_.empty()) return spb_;
  const std::size_t last = beats_.size() - 1;
  if (beat <= 0) return beats_[1] - beats_[0];
  if (beat >= double(last)) return beats_[last] - beats_[last - 1];
  const std::size_t k = static_cast<std::size_t>(std::floor(beat));
  return beats_[k + 1] - beats_[k];
}

// Sums in another order than Time in the constant form, so the last digits of the two can differ.
double BeatClock::TileStart(double k) const {
  if (beats_.empty()) return first_ + offset_ + k * spb_;
  return Time(k);
}

}  // namespace vireon::levelgen
