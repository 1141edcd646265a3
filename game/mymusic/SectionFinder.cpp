/*
 * Splits a song where its loudness changes most. The song is divided into blocks, each boundary is
 * scored by comparing the four blocks on either side, and the strongest boundaries that keep their
 * distance become cuts. The resulting sections cover the song without gaps, and their energies are
 * scaled by the loudest one.
 */
#include "game/mymusic/SectionFinder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vireon::detail {

// Sections: the song cut where the energy of the bars on either side differs most, at least
// eight bars (or 12 s) apart; each section's energy is its loudness relative to the loudest.
std::vector<SongSection> SectionFinder::Find(const SongAnalysis& a, const SongFeatures& m) {
  std::vector<double> edges;  // block starts, seconds
  // With fewer than two downbeats there are no bars to follow, so fixed two-second blocks stand
  // in. Downbeats in the first half second are skipped, which avoids a sliver of a block after 0.
  if (a.downbeats.size() >= 2) {
    edges.push_back(0);
    for (int d : a.downbeats)
      if (a.beats[size_t(d)] > 0.5) edges.push_back(a.beats[size_t(d)]);
  } else {
    for (double t = 0; t < a.duration; t += 2.0) edges.push_back(t);
  }
  edges.push_back(a.duration);
  const size_t n = edges.size() - 1;
  std::vector<double> db(n), power(n);
  for (size_t k = 0; k < n; ++k) {
    power[k] = MeanOver(m.energy, m.hopSeconds, edges[k], edges[k + 1]);
    db[k] = 10 * std::log10(power[k] + 1e-10);
  }
  const size_t w = 4;  // blocks compared on each side
  double blockSeconds = n > 0 ? a.duration / double(n) : a.duration;
  // At least four blocks, more when blocks are short: 180 s in 90 blocks gives 2 s each, so 6
  // blocks for 12 s.
  const size_t minGap = std::max<size_t>(w, size_t(std::ceil(12.0 / std::max(blockSeconds, 0.1))));
  std::vector<std::pair<double, size_t>> novelty;
  // Both windows must fit, so fewer than eight blocks yield no cut and one section.
  for (size_t k = w; k + w <= n; ++k) {
    double before = 0, after = 0;
    for (size_t j = k - w; j < k; ++j) before += db[j];
    for (size_t j = k; j < k + w; ++j) after += db[j];
    // Difference of the mean levels: four blocks at -20 dB followed by four at -14 dB score 6.
    const double d = std::abs(after - before) / double(w);
    if (d >= 2.5) novelty.push_back({d, k});  // dB
  }
  std::sort(novelty.begin(), novelty.end(), [](auto& x, auto& y) { return x.first > y.first; });
  std::vector<size_t> cuts;
  // Strongest first, so a weaker boundary gives way: with a gap of 6 and a cut at 20, block 23 is
  // refused and 26 can stay.
  for (const auto& [d, k] : novelty) {
    bool far = k >= minGap && n - k >= minGap;
    for (size_t c : cuts) far = far && (k > c ? k - c : c - k) >= minGap;
    if (far) cuts.push_back(k);
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<SongSection> out;
  size_t start = 0;
  cuts.push_back(n);
  double loudest = 1e-12;
  for (size_t c : cuts) {
    double p = 0, len = 0;
    for (size_t k = start; k < c; ++k) {
      const double dur = edges[k + 1] - edges[k];
      // Weighted by length, since bars may differ in duration.
      p += power[k] * dur;
      len += dur;
    }
    SongSection s;
    s.start = edges[start];
    s.end = edges[c];
    s.energy = float(std::sqrt(len > 0 ? p / len : 0));
    loudest = std::max(loudest, double(s.energy));
    out.push_back(s);
    start = c;
  }
  for (SongSection& s : out) s.energy = float(std::clamp(s.energy / loudest, 0.0, 1.0));
  return out;
}

}  // namespace vireon::detail
