#include "game/mymusic/SongAnalyser.h"

#include <aubio/aubio.h>
#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace vireon {
namespace {

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

double Db(double linear) {
  return linear > 1e-10 ? 20.0 * std::log10(linear) : -200.0;
}

// aubio's frame sizes for the sample rate: about 23 ms windows, 5.8 ms hops at 22.05 kHz, so a
// beat or onset lands within a few milliseconds of where it was played.
struct Frames {
  unsigned window = 1024, hop = 256;
};
Frames FramesFor(int rate) {
  if (rate <= 16000) return {256, 64};
  if (rate <= 32000) return {512, 128};
  return {1024, 256};
}

struct Measured {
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

// One pass of aubio's beat tracker and onset detector over the mono mix, with the per-hop
// energies the bars and sections are judged by.
bool Track(const std::vector<float>& mono, int rate, Measured& m,
           const std::function<void(float)>& progress, float from, float to,
           const std::atomic<bool>* cancel) {
  const Frames f = FramesFor(rate);
  using Tempo = std::unique_ptr<aubio_tempo_t, void (*)(aubio_tempo_t*)>;
  using Onset = std::unique_ptr<aubio_onset_t, void (*)(aubio_onset_t*)>;
  using Vec = std::unique_ptr<fvec_t, void (*)(fvec_t*)>;
  Tempo tempo(new_aubio_tempo("default", f.window, f.hop, unsigned(rate)), del_aubio_tempo);
  Onset onset(new_aubio_onset("complex", f.window, f.hop, unsigned(rate)), del_aubio_onset);
  Vec in(new_fvec(f.hop), del_fvec), beat(new_fvec(1), del_fvec), hit(new_fvec(1), del_fvec);
  if (!tempo || !onset || !in || !beat || !hit) return false;
  aubio_onset_set_minioi_ms(onset.get(), 40);
  aubio_onset_set_silence(onset.get(), -60);
  aubio_tempo_set_silence(tempo.get(), -60);

  const size_t hops = mono.size() / f.hop;
  m.hopSeconds = double(f.hop) / rate;
  m.lowEnergy.reserve(hops);
  m.energy.reserve(hops);
  m.flux.reserve(hops);
  // One-pole low-pass for the bass band (kick drums, bass notes mark the bars).
  const float a = 1.0f - std::exp(float(-2.0 * M_PI * 150.0 / rate));
  float low = 0, deep1 = 0, deep2 = 0;
  const float ad = 1.0f - std::exp(float(-2.0 * M_PI * 90.0 / rate));
  const size_t every = std::max<size_t>(1, hops / 50);
  for (size_t h = 0; h < hops; ++h) {
    if (h % every == 0) {
      if (Cancelled(cancel)) return false;
      if (progress) progress(from + (to - from) * float(h) / float(hops));
    }
    const float* x = mono.data() + h * f.hop;
    double e = 0, el = 0, ed = 0;
    for (unsigned i = 0; i < f.hop; ++i) {
      in->data[i] = x[i];
      low += a * (x[i] - low);
      e += double(x[i]) * x[i];
      el += double(low) * low;
      deep1 += ad * (x[i] - deep1);
      deep2 += ad * (deep1 - deep2);
      ed += double(deep2) * deep2;
    }
    m.deepEnergy.push_back(float(ed / f.hop));
    m.energy.push_back(float(e / f.hop));
    m.lowEnergy.push_back(float(el / f.hop));
    aubio_tempo_do(tempo.get(), in.get(), beat.get());
    if (beat->data[0] != 0) m.beats.push_back(aubio_tempo_get_last_s(tempo.get()));
    aubio_onset_do(onset.get(), in.get(), hit.get());
    const float descriptor = aubio_onset_get_descriptor(onset.get());
    m.flux.push_back(descriptor);
    if (hit->data[0] != 0)
      m.onsets.push_back(SongOnset{aubio_onset_get_last_s(onset.get()), descriptor});
  }
  return true;
}

// Pitch classes every 23 ms (12 bins, 80 Hz to 2 kHz, each frame summing to 1): where the
// harmony changes, a bar most often starts. aubio's FFT, magnitudes only.
constexpr size_t kChromaFft = 2048;
std::vector<std::array<float, 12>> Chroma(const std::vector<float>& mono, int rate, size_t step,
                                          const std::atomic<bool>* cancel) {
  std::vector<std::array<float, 12>> out;
  using Fft = std::unique_ptr<aubio_fft_t, void (*)(aubio_fft_t*)>;
  using Vec = std::unique_ptr<fvec_t, void (*)(fvec_t*)>;
  using Spec = std::unique_ptr<cvec_t, void (*)(cvec_t*)>;
  Fft fft(new_aubio_fft(kChromaFft), del_aubio_fft);
  Vec frame(new_fvec(kChromaFft), del_fvec), complex(new_fvec(kChromaFft), del_fvec);
  Spec spectrum(new_cvec(kChromaFft), del_cvec);
  if (!fft || !frame || !complex || !spectrum) return out;
  std::vector<int> pitchClass(kChromaFft / 2 + 1, -1);
  for (size_t b = 1; b <= kChromaFft / 2; ++b) {
    const double hz = double(b) * rate / double(kChromaFft);
    if (hz < 80 || hz > 2000) continue;
    const long midi = std::lround(69 + 12 * std::log2(hz / 440.0));
    pitchClass[b] = int(((midi % 12) + 12) % 12);
  }
  std::vector<float> window(kChromaFft);
  for (size_t i = 0; i < kChromaFft; ++i)
    window[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(kChromaFft)));
  for (size_t start = 0; start + kChromaFft <= mono.size(); start += step) {
    if (out.size() % 256 == 0 && Cancelled(cancel)) return {};
    for (size_t i = 0; i < kChromaFft; ++i) frame->data[i] = mono[start + i] * window[i];
    aubio_fft_do_complex(fft.get(), frame.get(), complex.get());
    aubio_fft_get_norm(complex.get(), spectrum.get());
    std::array<float, 12> c{};
    float sum = 1e-9f;
    for (size_t b = 1; b <= kChromaFft / 2; ++b)
      if (pitchClass[b] >= 0) {
        c[size_t(pitchClass[b])] += spectrum->norm[b];
        sum += spectrum->norm[b];
      }
    for (float& v : c) v /= sum;
    out.push_back(c);
  }
  return out;
}

// Strengths 0..1: raw / the 98th percentile, so one freak transient does not flatten the rest.
void NormaliseStrengths(std::vector<SongOnset>& onsets) {
  if (onsets.empty()) return;
  std::vector<float> v;
  v.reserve(onsets.size());
  for (const SongOnset& o : onsets) v.push_back(o.strength);
  const size_t k = std::min(v.size() - 1, size_t(double(v.size()) * 0.98));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  const float top = std::max(v[k], 1e-9f);
  for (SongOnset& o : onsets) o.strength = std::clamp(o.strength / top, 0.0f, 1.0f);
}

// The strongest onset within `window` seconds of `t`, or nullptr.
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

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The onset envelope the beats are placed on: the onset detector's descriptor plus the rise of
// the bass, each in units of its own spread, so a kick or a bass note weighs as much as a sharp
// attack (the bass is what tells the beat from the off-beat in a run of even eighths).
struct Envelope {
  std::vector<double> both;  // per hop
  std::vector<double> bass;  // per hop, the bass part alone
};
Envelope EnvelopeOf(const Measured& m) {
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
std::vector<double> PlaceBeats(const std::vector<double>& tracked, const Measured& m,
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

// Mean of `v` over the hops from `t0` to `t1` seconds.
double MeanOver(const std::vector<float>& v, double hop, double t0, double t1) {
  const auto n = v.size();
  size_t a = size_t(std::clamp(t0 / hop, 0.0, double(n)));
  size_t b = size_t(std::clamp(t1 / hop, 0.0, double(n)));
  if (b <= a) b = std::min(n, a + 1);
  if (a >= b) return 0;
  double s = 0;
  for (size_t i = a; i < b; ++i) s += v[i];
  return s / double(b - a);
}

// Bars: the meter (3 or 4) and the place in the bar of each beat, the first of a bar carrying
// the most bass and attack.
std::vector<int> Downbeats(const std::vector<double>& beats, const Measured& m) {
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

// Sections: the song cut where the energy of the bars on either side differs most, at least
// eight bars (or 12 s) apart; each section's energy is its loudness relative to the loudest.
std::vector<SongSection> Sections(const SongAnalysis& a, const Measured& m) {
  std::vector<double> edges;  // block starts, seconds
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
  const size_t minGap = std::max<size_t>(w, size_t(std::ceil(12.0 / std::max(blockSeconds, 0.1))));
  std::vector<std::pair<double, size_t>> novelty;
  for (size_t k = w; k + w <= n; ++k) {
    double before = 0, after = 0;
    for (size_t j = k - w; j < k; ++j) before += db[j];
    for (size_t j = k; j < k + w; ++j) after += db[j];
    const double d = std::abs(after - before) / double(w);
    if (d >= 2.5) novelty.push_back({d, k});  // dB
  }
  std::sort(novelty.begin(), novelty.end(), [](auto& x, auto& y) { return x.first > y.first; });
  std::vector<size_t> cuts;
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

// 4x oversampling filter of the true-peak measurement (ITU-R BS.1770 annex 2): a windowed
// sinc, 12 taps for each of the three points between two samples.
struct PeakFilter {
  static constexpr int kTaps = 12;
  float h[3][kTaps];
  float gain[3];  // sum of |h|: how far an interpolated point can exceed its taps' largest
  PeakFilter() {
    for (int k = 0; k < 3; ++k) {
      gain[k] = 0;
      for (int j = 0; j < kTaps; ++j) {
        const double t = (k + 1) / 4.0 - (j - 5);  // distance from tap x[n + j - 5]
        const double sinc = std::sin(M_PI * t) / (M_PI * t);
        const double w = 0.5 + 0.5 * std::cos(M_PI * t / 6.5);  // Hann over +-6.5 samples
        h[k][j] = float(sinc * w);
        gain[k] += std::abs(h[k][j]);
      }
    }
  }
};

// The true peak of one channel. Only points near loud samples are interpolated: a point whose
// twelve taps all stay under peak / gain cannot top the sample peak, so the result is the
// same as interpolating everywhere at a fraction of the cost.
double TruePeak(const float* x, size_t frames, int stride) {
  static const PeakFilter f;
  float peak = 0;
  for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::abs(x[i * size_t(stride)]));
  if (peak <= 0) return 0;
  const float maxGain = std::max({f.gain[0], f.gain[1], f.gain[2]});
  const float loud = peak / maxGain;
  float best = peak;
  size_t next = 0;  // first gap n (between samples n and n + 1) not yet interpolated
  for (size_t i = 0; i < frames; ++i) {
    if (std::abs(x[i * size_t(stride)]) < loud) continue;
    // Gaps whose taps (n - 5 .. n + 6) include sample i.
    const size_t first = std::max(next, i >= 6 ? i - 6 : 0);
    const size_t last = std::min(i + 5, frames >= 2 ? frames - 2 : 0);
    for (size_t n = first; n <= last && frames >= 2; ++n) {
      for (int k = 0; k < 3; ++k) {
        float y = 0;
        for (int j = 0; j < PeakFilter::kTaps; ++j) {
          const std::ptrdiff_t at = std::ptrdiff_t(n) + j - 5;
          if (at >= 0 && at < std::ptrdiff_t(frames))
            y += f.h[k][j] * x[size_t(at) * size_t(stride)];
        }
        best = std::max(best, std::abs(y));
      }
    }
    next = std::max(next, last + 1);
  }
  return best;
}

// Integrated loudness by libebur128; the true peak by TruePeak above (libebur128's own
// interpolates every sample and took three quarters of the analysis time).
bool Loudness(const DecodedSong& song, SongAnalysis& out,
              const std::function<void(float)>& progress, float to,
              const std::atomic<bool>* cancel) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
      ebur128_init(unsigned(song.channels), unsigned(song.sampleRate), EBUR128_MODE_I),
      [](ebur128_state* s) { ebur128_destroy(&s); });
  if (!st) return false;
  const size_t frames = song.samples.size() / size_t(song.channels);
  const size_t block = size_t(song.sampleRate);  // one second
  for (size_t f = 0; f < frames; f += block) {
    if (Cancelled(cancel)) return false;
    if (progress) progress(to * 0.8f * float(f) / float(frames));
    const size_t n = std::min(block, frames - f);
    if (ebur128_add_frames_float(st.get(), song.samples.data() + f * size_t(song.channels), n) !=
        EBUR128_SUCCESS)
      return false;
  }
  double lufs = -70;
  if (ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
    lufs = -70;  // silence: no gated block at all
  double peak = 0;
  for (int c = 0; c < song.channels; ++c) {
    if (Cancelled(cancel)) return false;
    peak = std::max(peak, TruePeak(song.samples.data() + c, frames, song.channels));
  }
  out.loudnessLufs = std::max(lufs, -70.0);
  out.truePeakDb = Db(peak);
  return true;
}

}  // namespace

bool SongAnalyser::Analyse(const DecodedSong& song, SongAnalysis& out, std::string& error,
                           const std::function<void(float)>& progress,
                           const std::atomic<bool>* cancel) {
  out = SongAnalysis{};
  auto fail = [&](std::string why) {
    error = Cancelled(cancel) ? "cancelled" : std::move(why);
    out = SongAnalysis{};
    return false;
  };
  if (song.sampleRate <= 0 || song.channels < 1 || song.channels > 2 ||
      song.samples.size() < size_t(song.channels) * size_t(song.sampleRate))
    return fail("no audio to analyse");
  out.title = song.title;
  out.artist = song.artist;
  out.digest = song.digest;
  out.sampleRate = song.sampleRate;
  const size_t frames = song.samples.size() / size_t(song.channels);
  out.duration = double(frames) / song.sampleRate;

  constexpr float kLoudnessShare = 0.3f;
  if (!Loudness(song, out, progress, kLoudnessShare, cancel)) return fail("loudness unmeasurable");

  // Beats and onsets need no more than 11 kHz of the spectrum: above 32 kHz the mono mix is
  // halved in rate (a 1-2-1 filter first), which halves the tracker's work.
  const bool halve = song.sampleRate > 32000;
  const int rate = halve ? song.sampleRate / 2 : song.sampleRate;
  const auto at = [&](size_t i) {
    return song.channels == 1 ? song.samples[i]
                              : 0.5f * (song.samples[2 * i] + song.samples[2 * i + 1]);
  };
  std::vector<float> mono(halve ? frames / 2 : frames);
  for (size_t i = 0; i < mono.size(); ++i) {
    if (!halve) {
      mono[i] = at(i);
      continue;
    }
    const size_t j = 2 * i;
    mono[i] = 0.25f * (j > 0 ? at(j - 1) : at(j)) + 0.5f * at(j) + 0.25f * at(j + 1);
  }
  Measured m;
  if (!Track(mono, rate, m, progress, kLoudnessShare, 0.9f, cancel))
    return fail("the beat tracker could not run");
  m.chroma = Chroma(mono, rate, FramesFor(rate).hop * m.chromaStep, cancel);
  m.chromaCentre = double(kChromaFft / 2) / rate;
  if (Cancelled(cancel)) return fail("cancelled");
  if (progress) progress(0.95f);

  NormaliseStrengths(m.onsets);
  std::sort(m.beats.begin(), m.beats.end());
  m.beats.erase(std::remove_if(m.beats.begin(), m.beats.end(),
                               [&](double t) { return t < 0 || t > out.duration; }),
                m.beats.end());
  m.beats = PlaceBeats(m.beats, m, m.onsets);
  out.beats = std::move(m.beats);
  out.onsets = m.onsets;
  out.downbeats = Downbeats(out.beats, m);
  out.sections = Sections(out, m);
  if (progress) progress(1.0f);
  return true;
}

}  // namespace vireon
