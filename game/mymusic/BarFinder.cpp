#include "game/mymusic/BarFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace vireon::detail {

// Bars: the meter (3 or 4) and the place in the bar of each beat, the first of a bar carrying
// the most bass and attack.
std::vector<int> BarFinder::Downbeats(const std::vector<double>& beats, const SongFeatures& m) {
  std::vector<int> out;
  if (beats.size() < 2) return out;
  const size_t n = beats.size();
  // The mean pitch classes between two beats.
  const double chromaSeconds = double(m.chromaStep) * m.hopSeconds;
  auto harmony = [&](double t0, double t1) {
    std::array<double, 12> c{};
    for (size_t k = 0; k < m.chroma.size(); ++k) {
      const double t = double(k) * chromaSeconds + m.chromaCentre;
      if (t < t0 || t >= t1) continue;
      for (size_t q = 0; q < 12; ++q) c[q] += m.chroma[k][q];
    }
    return c;
  };
  std::vector<std::array<double, 12>> between(n);
  for (size_t i = 0; i + 1 < n; ++i) between[i] = harmony(beats[i], beats[i + 1]);
  between[n - 1] = between[n - 2];
  std::vector<double> bass(n), change(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double t = beats[i];
    // The deep bass arriving with the beat (a kick, a bass note), and how far the harmony of
    // the beat differs from that of the beat before.
    bass[i] = std::max(0.0, MeanOver(m.deepEnergy, m.hopSeconds, t, t + 0.1) -
                                MeanOver(m.deepEnergy, m.hopSeconds, t - 0.1, t));
    if (i == 0) continue;
    double dot = 0, na = 0, nb = 0;
    for (size_t q = 0; q < 12; ++q) {
      dot += between[i - 1][q] * between[i][q];
      na += between[i - 1][q] * between[i - 1][q];
      nb += between[i][q] * between[i][q];
    }
    change[i] = na > 0 && nb > 0 ? 1 - dot / std::sqrt(na * nb) : 0;
  }
  auto standard = [](std::vector<double>& v) {
    double s = 0, s2 = 0;
    for (double x : v) {
      s += x;
      s2 += x * x;
    }
    const double mean = s / double(v.size());
    const double sd = std::sqrt(std::max(1e-18, s2 / double(v.size()) - mean * mean));
    for (double& x : v) x = (x - mean) / sd;
  };
  standard(bass);
  standard(change);
  std::vector<double> accent(n);
  for (size_t i = 0; i < n; ++i) accent[i] = bass[i] + change[i];
  const double mean = std::accumulate(accent.begin(), accent.end(), 0.0) / double(accent.size());
  double var = 0;
  for (double x : accent) var += (x - mean) * (x - mean);
  const double sd = std::sqrt(var / double(accent.size())) + 1e-12;
  std::vector<double> z(beats.size());
  for (size_t i = 0; i < beats.size(); ++i) z[i] = (accent[i] - mean) / sd;

  // The place of each beat in its bar, best path through the song: a beat is the next one of
  // its bar, or (at a cost) a bar starts over where the tracker dropped or added a beat.
  constexpr double kRestart = 3.0;
  struct Path {
    double score = -1e18;
    std::vector<int> place;
  };
  auto bestPath = [&](int meter) {
    const size_t n = beats.size();
    std::vector<std::vector<double>> score(n, std::vector<double>(size_t(meter), -1e18));
    std::vector<std::vector<int>> from(n, std::vector<int>(size_t(meter), -1));
    auto emit = [&](size_t i, int p) { return p == 0 ? z[i] : -z[i] / (meter - 1); };
    for (int p = 0; p < meter; ++p) score[0][size_t(p)] = emit(0, p);
    for (size_t i = 1; i < n; ++i) {
      int top = 0;
      for (int q = 1; q < meter; ++q)
        if (score[i - 1][size_t(q)] > score[i - 1][size_t(top)]) top = q;
      for (int p = 0; p < meter; ++p) {
        const int prev = (p + meter - 1) % meter;
        double best = score[i - 1][size_t(prev)];
        int arg = prev;
        if (score[i - 1][size_t(top)] - kRestart > best) {
          best = score[i - 1][size_t(top)] - kRestart;
          arg = top;
        }
        score[i][size_t(p)] = best + emit(i, p);
        from[i][size_t(p)] = arg;
      }
    }
    Path path;
    int p = 0;
    for (int q = 1; q < meter; ++q)
      if (score[n - 1][size_t(q)] > score[n - 1][size_t(p)]) p = q;
    path.score = score[n - 1][size_t(p)] / double(n);
    path.place.assign(n, 0);
    for (size_t i = n; i-- > 0;) {
      path.place[i] = p;
      if (i > 0) p = from[i][size_t(p)];
    }
    return path;
  };
  const Path four = bestPath(4), three = bestPath(3);
  // Four beats a bar is the common case: three must stand out clearly to win.
  const Path& chosen = three.score > four.score * 1.15 + 0.02 ? three : four;
  for (size_t i = 0; i < beats.size(); ++i)
    if (chosen.place[i] == 0) out.push_back(int(i));
  return out;
}

}  // namespace vireon::detail
