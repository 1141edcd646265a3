/*
 * Measures how strongly sounds start in a mono signal and decides from that whether given moments
 * carry an onset of their own. The constructor does the heavy work once: it cuts the samples into
 * short overlapping spectra, groups them into narrow bands and stores their rises as flux curves,
 * one per wide band plus one for the total. Judge then reads those curves through StrengthAt and
 * MeanAround. Times become curve positions by rate and hop, so seconds must count from the first
 * sample.
 */
#include "tools/songgen/TurnOnsets.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vireon::songgen {
namespace {

constexpr double kLowTop = 250;     // Hz: kick, bass
constexpr double kMidTop = 2000;    // Hz: chords, tune; above: hats, claps, attacks
constexpr double kLowest = 40;      // Hz
constexpr double kHighest = 13000;  // Hz

// Takes a copy because nth_element reorders it. An even count gives the upper middle value: 1, 2,
// 3, 4 gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

const char* TurnOnsets::BandName(int band) {
  static const char* const names[kBands] = {"low", "middle", "high"};
  return band >= 0 && band < kBands ? names[band] : "none";
}

TurnOnsets::TurnOnsets(const std::vector<float>& mono, int rate) : rate_(rate) {
  const int bins = size_ / 2 + 1;
  std::vector<float> in(size_), window(size_);
  for (int i = 0; i < size_; ++i)
    window[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (size_ - 1)));
  // The plan keeps the addresses of in and out, so neither may be resized or freed before the plan
  // is destroyed.
  fftwf_complex* out = fftwf_alloc_complex(size_t(bins));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(size_, in.data(), out, FFTW_ESTIMATE);
  // Third-of-an-octave bands, each counted alike within its group.
  std::vector<int> edges;
  std::vector<int> group;  // of the band starting at each edge
  for (double f = kLowest; f < kHighest; f *= std::pow(2.0, 1.0 / 3)) {
    // At 44100 Hz a bin is about 43 Hz wide, so the edges at 40, 50 and 63 Hz all round to bin 1
    // and just the first is kept. Dropping repeats leaves no band empty, which the division by
    // band width below relies on.
    const int bin = std::clamp(int(std::lround(f * size_ / rate)), 1, bins - 1);
    if (edges.empty() || bin > edges.back()) {
      edges.push_back(bin);
      group.push_back(f < kLowTop ? 0 : f < kMidTop ? 1 : 2);
    }
  }
  // The last edge just closes the band before it, so its group entry goes unread.
  const size_t bands = edges.size() - 1;
  const size_t steps = mono.size() / size_t(hop_) + 1;
  std::vector<std::vector<double>> level(steps, std::vector<double>(bands, 0));
  double loudest = 0;
  for (size_t i = 0; i < steps; ++i) {
    // Centres the window on sample i * hop_, which lets a step number convert straight to a time;
    // positions outside the song count as silence.
    const long start = long(i) * hop_ - size_ / 2;
    for (int k = 0; k < size_; ++k) {
      const long j = start + k;
      in[size_t(k)] =
          (j >= 0 && j < long(mono.size()) ? mono[size_t(j)] : 0.0f) * window[size_t(k)];
    }
    fftwf_execute(plan);
    for (size_t b = 0; b < bands; ++b) {
      double e = 0;
      for (int k = edges[b]; k < edges[b + 1]; ++k)
        e += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
      level[i][b] = e / (edges[b + 1] - edges[b]);
      loudest = std::max(loudest, level[i][b]);
    }
  }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  // Decibels over a floor 60 dB under the loudest band, so silence and the last of the reverb
  // do not flicker; each band's rise over 10 ms (two steps).
  const double floor = loudest * 1e-6 + 1e-30;
  for (auto& frame : level)
    for (double& v : frame) v = 10 * std::log10(v + floor);
  for (auto& f : flux_) f.assign(steps, 0.0);
  for (size_t i = 2; i < steps; ++i)
    for (size_t b = 0; b < bands; ++b) {
      // Falls count as zero, so a note dying away in one band cannot cancel an attack in another.
      const double rise = std::max(0.0, level[i][b] - level[i - 2][b]);
      flux_[group[b]][i] += rise;
      flux_[kBands][i] += rise;
    }
}

double TurnOnsets::StrengthAt(int band, double seconds, double window) const {
  const std::vector<double>& f = flux_[band];
  if (f.empty()) return 0;
  // Rounds outwards and clamps to the curve. At 44100 Hz, 1.0 s with a window of 0.03 covers steps
  // 194 to 207; a time past the end leaves the range empty and gives 0.
  const long a = std::max(0L, long(std::floor((seconds - window) * rate_ / hop_)));
  const long b = std::min(long(f.size()) - 1, long(std::ceil((seconds + window) * rate_ / hop_)));
  double best = 0;
  for (long i = a; i <= b; ++i) best = std::max(best, f[size_t(i)]);
  return best;
}

double TurnOnsets::MeanAround(int band, double from, double to, double clearFrom,
                              double clearTo) const {
  const std::vector<double>& f = flux_[band];
  std::vector<double> v;
  for (long i = std::max(0L, long(std::ceil(from * rate_ / hop_)));
       i < long(f.size()) && double(i) * hop_ / rate_ < to; ++i) {
    const double t = double(i) * hop_ / rate_;
    if (t > clearFrom && t < clearTo) continue;
    v.push_back(f[size_t(i)]);
  }
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

std::vector<TurnOnset> TurnOnsets::Judge(const std::vector<double>& turns,
                                         const std::vector<double>& beats,
                                         const TurnOnsetRules& r) const {
  double beat[kBands + 1];  // median onset at the beats
  for (int b = 0; b <= kBands; ++b) {
    std::vector<double> at;
    at.reserve(beats.size());
    for (double t : beats) at.push_back(StrengthAt(b, t, r.atTurnSeconds));
    beat[b] = Median(std::move(at));
  }
  std::vector<TurnOnset> out;
  const double half = r.neighbourhoodSeconds / 2;
  for (double t : turns) {
    TurnOnset o;
    o.seconds = t;
    for (int b = 0; b < kBands; ++b) {
      const double strength = StrengthAt(b, t, r.atTurnSeconds);
      // A small constant keeps a turn in silence from dividing by nothing.
      const double around =
          MeanAround(b, t - half, t + half, t - r.clearSeconds, t + r.clearSeconds) + 0.5;
      // With a neighbourhood mean of 5, a strength of 33 gives 33 / 5.5 = 6, just enough for the
      // default minRatio.
      const double ratio = strength / around;
      const bool heard = ratio >= r.minRatio && strength >= r.minShareOfBeat * beat[b];
      // Report the band that hears it; else the one that came closest.
      if ((heard && !o.heard) || (heard == o.heard && ratio > o.ratio)) {
        o.ratio = ratio;
        o.band = b;
        o.heard = heard;
      }
    }
    o.ofBeat = StrengthAt(kBands, t, r.atTurnSeconds) / std::max(beat[kBands], 1e-9);
    // The total can still overrule a band that heard the turn; ratio and band stay as found, for
    // the report.
    o.heard = o.heard && o.ofBeat >= r.minShareOfBeatAll;
    out.push_back(o);
  }
  return out;
}

}  // namespace vireon::songgen
