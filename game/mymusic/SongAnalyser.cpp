#include "game/mymusic/SongAnalyser.h"

#include <aubio/aubio.h>
#include <ebur128.h>

#include <algorithm>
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
  std::vector<float> flux;        // per hop: the onset detector's descriptor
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
  float low = 0;
  const size_t every = std::max<size_t>(1, hops / 50);
  for (size_t h = 0; h < hops; ++h) {
    if (h % every == 0) {
      if (Cancelled(cancel)) return false;
      if (progress) progress(from + (to - from) * float(h) / float(hops));
    }
    const float* x = mono.data() + h * f.hop;
    double e = 0, el = 0;
    for (unsigned i = 0; i < f.hop; ++i) {
      in->data[i] = x[i];
      low += a * (x[i] - low);
      e += double(x[i]) * x[i];
      el += double(low) * low;
    }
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

// The tracker's beats keep a steady grid between its tempo updates; a played beat wanders
// around it. Each beat moves to the onset nearest it within a small window, when there is one.
void SnapBeats(std::vector<double>& beats, const std::vector<SongOnset>& onsets) {
  for (size_t i = 0; i < beats.size(); ++i) {
    double period = 0.5;
    if (beats.size() > 1)
      period = i + 1 < beats.size() ? beats[i + 1] - beats[i] : beats[i] - beats[i - 1];
    if (const SongOnset* o = OnsetNear(onsets, beats[i], std::min(0.07, 0.2 * period), kBeatOnset))
      beats[i] = o->time;
  }
  // Two beats snapped onto one onset: keep one.
  beats.erase(
      std::unique(beats.begin(), beats.end(), [](double a, double b) { return b - a < 0.1; }),
      beats.end());
}

// After a tempo change the tracker keeps the old grid for some seconds, its beats falling
// between the played ones. Such a run of beats without onsets, between two beats on onsets, is
// laid out again: the number of beats that puts most of them on onsets, the tempo after the
// run breaking ties, each beat then snapped.
void RepairRuns(std::vector<double>& beats, const std::vector<SongOnset>& onsets) {
  if (beats.size() < 6) return;
  std::vector<bool> on(beats.size());
  for (size_t i = 0; i < beats.size(); ++i)
    on[i] = OnsetNear(onsets, beats[i], 0.025, kBeatOnset) != nullptr;
  auto periodNear = [&](size_t from, int direction) {
    std::vector<double> d;
    for (int k = 0; k < 4; ++k) {
      const std::ptrdiff_t i = std::ptrdiff_t(from) + direction * k;
      const std::ptrdiff_t j = i + direction;
      if (i < 0 || j < 0 || size_t(i) >= beats.size() || size_t(j) >= beats.size()) break;
      d.push_back(std::abs(beats[size_t(j)] - beats[size_t(i)]));
    }
    return Median(d);
  };
  std::vector<double> out;
  size_t a = 0;
  while (a < beats.size()) {
    out.push_back(beats[a]);
    if (!on[a]) {
      ++a;
      continue;
    }
    size_t z = a + 1;
    while (z < beats.size() && !on[z]) ++z;
    if (z >= beats.size() || z - a < 3) {
      ++a;
      continue;
    }
    const double span = beats[z] - beats[a];
    const double after = periodNear(z, 1), before = periodNear(a, -1);
    const double lo = 0.6 * std::min(after, before), hi = 1.6 * std::max(after, before);
    int bestN = 0;
    double bestShare = 0, bestTie = 1e9;
    for (int n = std::max(1, int(std::floor(span / hi))); n <= int(std::ceil(span / lo)); ++n) {
      if (n < 2) continue;
      int hits = 0;
      for (int k = 1; k < n; ++k)
        if (OnsetNear(onsets, beats[a] + span * k / n, 0.15 * span / n, kBeatOnset)) ++hits;
      const double share = double(hits) / (n - 1);
      const double tie = std::abs(span / n - (after > 0 ? after : before));
      if (share > bestShare + 0.1 || (share > bestShare - 0.1 && tie < bestTie)) {
        if (share > bestShare + 0.1 || share >= bestShare) bestShare = std::max(bestShare, share);
        bestN = n;
        bestTie = tie;
      }
    }
    if (bestN >= 2 && bestShare >= 0.5) {
      const double step = span / bestN;
      for (int k = 1; k < bestN; ++k) {
        const double t = beats[a] + step * k;
        const SongOnset* o = OnsetNear(onsets, t, 0.15 * step, kBeatOnset);
        out.push_back(o ? o->time : t);
      }
    } else {
      for (size_t i = a + 1; i < z; ++i) out.push_back(beats[i]);
    }
    a = z;
  }
  beats = std::move(out);
}

// The tracker starts a few beats into the song and may stop short of its end: the grid goes
// on outwards, beat by beat at the local period, as long as the music plays onsets on it.
void Extend(std::vector<double>& beats, const std::vector<SongOnset>& onsets, double duration) {
  if (beats.size() < 4) return;
  for (int direction : {-1, 1}) {
    int misses = 0;
    std::vector<double> added;
    for (;;) {
      const size_t n = beats.size();
      const double period =
          direction < 0 ? Median({beats[1] - beats[0], beats[2] - beats[1], beats[3] - beats[2]})
                        : Median({beats[n - 1] - beats[n - 2], beats[n - 2] - beats[n - 3],
                                  beats[n - 3] - beats[n - 4]});
      const double last = direction < 0 ? beats.front() : beats.back();
      const double t = last + direction * period * (1 + misses);
      if (t < 0 || t > duration || period <= 0) break;
      const SongOnset* o = OnsetNear(onsets, t, 0.2 * period, kBeatOnset);
      if (!o) {
        if (++misses > 1) break;
        continue;
      }
      // A beat missed on the way is put back on the grid between the two.
      for (int m = misses; m > 0; --m) {
        const double between = last + (o->time - last) * (misses + 1 - m) / (misses + 1);
        if (direction < 0)
          beats.insert(beats.begin(), between);
        else
          beats.push_back(between);
      }
      misses = 0;
      if (direction < 0)
        beats.insert(beats.begin(), o->time);
      else
        beats.push_back(o->time);
    }
    std::sort(beats.begin(), beats.end());
  }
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
  if (beats.empty()) return out;
  std::vector<double> accent(beats.size());
  double lowMax = 1e-12, fluxMax = 1e-12;
  std::vector<double> low(beats.size()), flux(beats.size());
  for (size_t i = 0; i < beats.size(); ++i) {
    const double t = beats[i];
    // The rise of bass energy across the beat, and the sharpest attack near it.
    low[i] = std::max(0.0, MeanOver(m.lowEnergy, m.hopSeconds, t, t + 0.12) -
                               MeanOver(m.lowEnergy, m.hopSeconds, t - 0.12, t)) +
             0.25 * MeanOver(m.lowEnergy, m.hopSeconds, t, t + 0.12);
    const size_t h = size_t(std::max(0.0, t / m.hopSeconds));
    double f = 0;
    for (size_t j = h > 4 ? h - 4 : 0; j < std::min(m.flux.size(), h + 5); ++j)
      f = std::max(f, double(m.flux[j]));
    flux[i] = f;
    lowMax = std::max(lowMax, low[i]);
    fluxMax = std::max(fluxMax, f);
  }
  for (size_t i = 0; i < beats.size(); ++i) accent[i] = low[i] / lowMax + 0.5 * flux[i] / fluxMax;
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
  if (!Track(mono, rate, m, progress, kLoudnessShare, 0.95f, cancel))
    return fail("the beat tracker could not run");

  NormaliseStrengths(m.onsets);
  std::sort(m.beats.begin(), m.beats.end());
  m.beats.erase(std::remove_if(m.beats.begin(), m.beats.end(),
                               [&](double t) { return t < 0 || t > out.duration; }),
                m.beats.end());
  SnapBeats(m.beats, m.onsets);
  RepairRuns(m.beats, m.onsets);
  Extend(m.beats, m.onsets, out.duration);
  out.beats = std::move(m.beats);
  out.onsets = m.onsets;
  out.downbeats = Downbeats(out.beats, m);
  out.sections = Sections(out, m);
  if (progress) progress(1.0f);
  return true;
}

}  // namespace vireon
