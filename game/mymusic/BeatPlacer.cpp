#include "game/mymusic/BeatPlacer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vireon::detail {
namespace {

// The onset nearest `t` within `window` seconds and at least `minStrength`, or nullptr.
const SongOnset* OnsetNear(const std::vector<SongOnset>& onsets, double t, double window,
                           float minStrength) {
  auto it = std::lower_bound(onsets.begin(), onsets.end(), t - window,
                             [](const SongOnset& o, double x) { return o.time < x; });
  const SongOnset* best = nullptr;
  double bestDistance = window;
  for (; it != onsets.end() && it->time <= t + window; ++it) {
    const double d = std::abs(it->time - t);
    if (it->strength >= minStrength && d <= bestDistance) {
      bestDistance = d;
      best = &*it;
    }
  }
  return best;
}

constexpr float kBeatOnset = 0.05f;  // weakest onset a beat may sit on

// The onset envelope the beats are placed on: the onset detector's descriptor plus the rise of
// the bass, each in units of its own spread, so a kick or a bass note weighs as much as a sharp
// attack (the bass is what tells the beat from the off-beat in a run of even eighths).
struct Envelope {
  std::vector<double> both;  // per hop
  std::vector<double> bass;  // per hop, the bass part alone
};
Envelope EnvelopeOf(const SongFeatures& m) {
  const size_t n = m.flux.size();
  std::vector<double> flux(n), low(n, 0.0);
  for (size_t h = 0; h < n; ++h) flux[h] = std::max(0.0f, m.flux[h]);
  for (size_t h = 2; h < n; ++h)
    low[h] = std::max(0.0, std::log(m.lowEnergy[h] + 1e-9) - std::log(m.lowEnergy[h - 2] + 1e-9));
  auto spread = [](const std::vector<double>& v) {
    double s = 0, s2 = 0;
    for (double x : v) {
      s += x;
      s2 += x * x;
    }
    const double count = double(std::max<size_t>(1, v.size())), mean = s / count;
    return std::sqrt(std::max(1e-18, s2 / count - mean * mean));
  };
  const double sf = spread(flux), sl = spread(low);
  Envelope e;
  e.both.resize(n);
  e.bass.resize(n);
  for (size_t h = 0; h < n; ++h) {
    e.bass[h] = low[h] / sl;
    e.both[h] = flux[h] / sf + e.bass[h];
  }
  return e;
}

// Beats by dynamic programming over the onset envelope (after Ellis, 2007): each beat on a
// strong onset, about one local period after the one before.
class BeatChain {
 public:
  BeatChain(const std::vector<double>& envelope, double hopSeconds)
      : e_(envelope), hop_(hopSeconds) {}

  /// The local period (hops) at each hop, from intervals `span` (seconds) centred at `at`.
  std::vector<double> Periods(const std::vector<double>& at,
                              const std::vector<double>& span) const {
    std::vector<double> period(e_.size());
    size_t k = 0;
    for (size_t h = 0; h < e_.size(); ++h) {
      const double t = double(h) * hop_;
      while (k + 1 < at.size() && std::abs(at[k + 1] - t) < std::abs(at[k] - t)) ++k;
      period[h] = span[k] / hop_;
    }
    return period;
  }

  /// The best chain of beats (hops); `tightness` is the cost of a beat off the period.
  std::vector<size_t> Best(const std::vector<double>& period, double tightness) const {
    const size_t n = e_.size();
    std::vector<double> score(n);
    std::vector<std::ptrdiff_t> back(n, -1);
    for (size_t h = 0; h < n; ++h) {
      const double p = period[h];
      const std::ptrdiff_t lo = std::ptrdiff_t(h) - std::ptrdiff_t(std::lround(1.4 * p));
      const std::ptrdiff_t hi = std::ptrdiff_t(h) - std::ptrdiff_t(std::lround(0.7 * p));
      double best = 0;
      for (std::ptrdiff_t tau = std::max<std::ptrdiff_t>(0, lo); tau <= hi; ++tau) {
        const double r = std::log(double(std::ptrdiff_t(h) - tau) / p);
        const double v = score[size_t(tau)] - tightness * r * r;
        if (v > best) {
          best = v;
          back[h] = tau;
        }
      }
      score[h] = e_[h] + best;
    }
    // The last beat: the best score within the last period and a half of the song.
    size_t last = n - 1;
    const size_t tail = size_t(std::lround(period[n - 1] * 1.5));
    for (size_t h = n > tail ? n - tail : 0; h < n; ++h)
      if (score[h] > score[last]) last = h;
    std::vector<size_t> hops;
    for (std::ptrdiff_t h = std::ptrdiff_t(last); h >= 0; h = back[size_t(h)])
      hops.push_back(size_t(h));
    std::reverse(hops.begin(), hops.end());
    return hops;
  }

  /// First loosely on the periods given, so the chain can take up a tempo change the tracker
  /// is slow to follow; then firmly, on the periods of that first chain (smoothed over five).
  std::vector<size_t> Follow(const std::vector<double>& at, const std::vector<double>& span) const {
    std::vector<size_t> hops = Best(Periods(at, span), 30);
    if (hops.size() < 4) return hops;
    std::vector<double> mids, spans;
    for (size_t i = 0; i + 1 < hops.size(); ++i) {
      mids.push_back(0.5 * double(hops[i] + hops[i + 1]) * hop_);
      spans.push_back(double(hops[i + 1] - hops[i]) * hop_);
    }
    std::vector<double> smooth(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      const size_t a = i >= 2 ? i - 2 : 0, b = std::min(spans.size(), i + 3);
      smooth[i] = Median(std::vector<double>(spans.begin() + std::ptrdiff_t(a),
                                             spans.begin() + std::ptrdiff_t(b)));
    }
    return Best(Periods(mids, smooth), 200);
  }

 private:
  const std::vector<double>& e_;
  double hop_;
};

// aubio's tracker gives the beat period through the song, but its beats can sit between the
// played ones for seconds (after a tempo change, or locked to the off-beat). The beats are laid
// again by BeatChain on the tracker's periods. A tracker running faster than 143 beats a minute
// whose every other beat carries twice the deep bass of the rest has taken eighths for beats (a
// rag's oom-pah): its period is doubled.
}  // namespace

std::vector<double> BeatPlacer::Place(const std::vector<double>& tracked, const SongFeatures& m,
                                      const std::vector<SongOnset>& onsets) {
  if (tracked.size() < 8 || m.flux.empty()) return tracked;
  std::vector<double> intervals, mids;
  for (size_t k = 0; k + 1 < tracked.size(); ++k) {
    intervals.push_back(tracked[k + 1] - tracked[k]);
    mids.push_back(0.5 * (tracked[k + 1] + tracked[k]));
  }
  std::vector<double> local(intervals.size());
  for (size_t k = 0; k < intervals.size(); ++k) {
    const size_t a = k >= 4 ? k - 4 : 0, b = std::min(intervals.size(), k + 5);
    local[k] = Median(std::vector<double>(intervals.begin() + std::ptrdiff_t(a),
                                          intervals.begin() + std::ptrdiff_t(b)));
  }
  const Envelope e = EnvelopeOf(m);
  const BeatChain chain(e.both, m.hopSeconds);
  std::vector<size_t> hops = chain.Follow(mids, local);

  if (hops.size() >= 8 && Median(intervals) < 0.42) {
    double parity[2] = {0, 0};
    for (size_t i = 0; i < hops.size(); ++i) {
      double v = 0;
      const size_t h = hops[i];
      const size_t reach = i + 1 < hops.size() ? (hops[i + 1] - h) / 2 : 8;
      for (size_t j = h; j < std::min(m.deepEnergy.size(), h + reach); ++j) v += m.deepEnergy[j];
      parity[i % 2] += v;
    }
    const double strong = std::max(parity[0], parity[1]), weak = std::min(parity[0], parity[1]);
    if (strong > 2 * weak + 1e-12) {
      for (double& p : local) p *= 2;
      hops = chain.Follow(mids, local);
    }
  }

  // Beats run on through a silent intro or ending at no cost; drop those with no onset under.
  const size_t n = e.both.size();
  std::vector<double> strength;
  for (size_t h : hops) {
    double v = 0;
    for (size_t j = h >= 2 ? h - 2 : 0; j < std::min(n, h + 3); ++j) v = std::max(v, e.both[j]);
    strength.push_back(v);
  }
  const double typical = Median(strength);
  size_t first = 0, end = hops.size();
  while (first < end && strength[first] < 0.1 * typical) ++first;
  while (end > first && strength[end - 1] < 0.1 * typical) --end;

  // Hops to seconds: the envelope lags the attack (the bass most), so each beat takes the time
  // of the onset the detector found nearest it; those without one move by the typical lag.
  std::vector<double> beats, lag;
  std::vector<bool> placed;
  for (size_t i = first; i < end; ++i) {
    const double t = double(hops[i]) * m.hopSeconds;
    const SongOnset* o = OnsetNear(onsets, t, 0.06, kBeatOnset);
    beats.push_back(o ? o->time : t);
    placed.push_back(o != nullptr);
    if (o) lag.push_back(o->time - t);
  }
  const double shift = lag.empty() ? 0 : Median(lag);
  for (size_t i = 0; i < beats.size(); ++i)
    if (!placed[i]) beats[i] = std::max(0.0, beats[i] + shift);
  // Two beats on one onset: keep one.
  beats.erase(
      std::unique(beats.begin(), beats.end(), [](double x, double y) { return y - x < 0.1; }),
      beats.end());
  return beats;
}

}  // namespace vireon::detail
