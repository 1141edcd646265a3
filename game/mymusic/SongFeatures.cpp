/*
 * Measures a mono mix for the song analysis in two walks over the samples. Track goes hop by hop,
 * feeding aubio's beat and onset detectors and running low-pass filters for the band energies;
 * Chroma then takes overlapping FFT frames. Both start at sample 0 and step in multiples of the
 * same hop, so chroma frame k begins at hop k * chromaStep and the results share one time grid.
 * MeanOver uses that grid to average a per-hop series between two times.
 */
#include "game/mymusic/SongFeatures.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vireon::detail {
namespace {

// One pass of aubio's beat tracker and onset detector over the mono mix, with the per-hop
// energies the bars and sections are judged by.
bool Track(const std::vector<float>& mono, int rate, SongFeatures& m,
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
  // Onsets closer together than 40 ms count as one, and passages below -60 dB give neither onsets
  // nor beats.
  aubio_onset_set_minioi_ms(onset.get(), 40);
  aubio_onset_set_silence(onset.get(), -60);
  aubio_tempo_set_silence(tempo.get(), -60);

  // A remainder shorter than a hop is dropped: 10000 samples at a hop of 256 make 39 hops and
  // leave 16 samples out.
  const size_t hops = mono.size() / f.hop;
  m.hopSeconds = double(f.hop) / rate;
  m.lowEnergy.reserve(hops);
  m.energy.reserve(hops);
  m.flux.reserve(hops);
  // One-pole low-pass for the bass band (kick drums, bass notes mark the bars).
  const float a = 1.0f - std::exp(float(-2.0 * M_PI * 150.0 / rate));
  // The filter states live outside the loop over the hops, so the filters run on across hop
  // borders. Resetting them per hop would add a false start-up to each energy.
  float low = 0, deep1 = 0, deep2 = 0;
  // Used for two stages in series, which fall off at 12 dB per octave where the single stage above
  // gives 6. At 44.1 kHz it is about 0.013.
  const float ad = 1.0f - std::exp(float(-2.0 * M_PI * 90.0 / rate));
  // Polls and reports about 50 times a song: 10000 hops give every 200th. Under 50 hops the
  // division gives 0, and the minimum of 1 keeps `%` valid.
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
    // Divided by the hop length to give a mean square, which stays comparable between sample rates
    // with different hops.
    m.deepEnergy.push_back(float(ed / f.hop));
    m.energy.push_back(float(e / f.hop));
    m.lowEnergy.push_back(float(el / f.hop));
    aubio_tempo_do(tempo.get(), in.get(), beat.get());
    // A nonzero output only says that a beat was found; its time comes from the tracker, which
    // places it more finely than the hop number would.
    if (beat->data[0] != 0) m.beats.push_back(aubio_tempo_get_last_s(tempo.get()));
    aubio_onset_do(onset.get(), in.get(), hit.get());
    const float descriptor = aubio_onset_get_descriptor(onset.get());
    // Stored for each hop, onset or not, so that `flux` keeps the same indices as the energies.
    m.flux.push_back(descriptor);
    if (hit->data[0] != 0)
      m.onsets.push_back(SongOnset{aubio_onset_get_last_s(onset.get()), descriptor});
  }
  return true;
}

// Pitch classes every 23 ms (12 bins, 80 Hz to 2 kHz, each frame summing to 1): where the
// harmony changes, a bar most often starts. aubio's FFT, magnitudes only.
std::vector<std::array<float, 12>> Chroma(const std::vector<float>& mono, int rate, size_t step,
                                          const std::atomic<bool>* cancel) {
  std::vector<std::array<float, 12>> out;
  using Fft = std::unique_ptr<aubio_fft_t, void (*)(aubio_fft_t*)>;
  using Vec = std::unique_ptr<fvec_t, void (*)(fvec_t*)>;
  using Spectrum = std::unique_ptr<cvec_t, void (*)(cvec_t*)>;
  Fft fft(new_aubio_fft(kChromaFft), del_aubio_fft);
  Vec frame(new_fvec(kChromaFft), del_fvec), complex(new_fvec(kChromaFft), del_fvec);
  Spectrum spectrum(new_cvec(kChromaFft), del_cvec);
  if (!fft || !frame || !complex || !spectrum) return out;
  // -1 marks bins outside 80 Hz to 2 kHz, which are left out of the sums.
  std::vector<int> pitchClass(kChromaFft / 2 + 1, -1);
  for (size_t b = 1; b <= kChromaFft / 2; ++b) {
    const double hz = double(b) * rate / double(kChromaFft);
    if (hz < 80 || hz > 2000) continue;
    // Nearest note to the bin's centre. At 44.1 kHz bin 20 lies at 430.7 Hz, which gives 68.63,
    // rounds to note 69 and so to class 9 (A, counting from C = 0).
    const long midi = std::lround(69 + 12 * std::log2(hz / 440.0));
    pitchClass[b] = int(((midi % 12) + 12) % 12);
  }
  // A Hann window, so that a strong note leaks less into the bins of its neighbours.
  std::vector<float> window(kChromaFft);
  for (size_t i = 0; i < kChromaFft; ++i)
    window[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(kChromaFft)));
  for (size_t start = 0; start + kChromaFft <= mono.size(); start += step) {
    // Returns nothing when cancelled; Measure looks at the flag again afterwards and reports it.
    if (out.size() % 256 == 0 && Cancelled(cancel)) return {};
    for (size_t i = 0; i < kChromaFft; ++i) frame->data[i] = mono[start + i] * window[i];
    aubio_fft_do_complex(fft.get(), frame.get(), complex.get());
    aubio_fft_get_norm(complex.get(), spectrum.get());
    std::array<float, 12> c{};
    // Starts just above zero so that a silent frame divides to twelve zeros instead of NaNs.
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

}  // namespace

bool SongFeatures::Measure(const std::vector<float>& mono, int rate, SongFeatures& out,
                           const std::function<void(float)>& progress, float from, float to,
                           const std::atomic<bool>* cancel) {
  out = SongFeatures{};
  if (!Track(mono, rate, out, progress, from, to, cancel)) return false;
  // At 44.1 kHz the step is 256 * 4 = 1024 samples, at 22.05 kHz 128 * 4 = 512; both are about 23
  // ms.
  out.chroma = Chroma(mono, rate, FramesFor(rate).hop * out.chromaStep, cancel);
  out.chromaCentre = double(kChromaFft / 2) / rate;
  return !Cancelled(cancel);
}

// Taken by value because nth_element reorders it. For {1, 2, 3, 4} the index is 2 and the result
// 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double MeanOver(const std::vector<float>& v, double hop, double t0, double t1) {
  const auto n = v.size();
  // Clamped before the cast, so times before the start or past the end cannot become wild indices.
  size_t a = size_t(std::clamp(t0 / hop, 0.0, double(n)));
  size_t b = size_t(std::clamp(t1 / hop, 0.0, double(n)));
  // A span inside one hop still reads that hop: with hops of 0.01 s, 0.052 to 0.055 gives a = b =
  // 5, widened to 5..6. Starting at or past the end leaves nothing, and the result is 0.
  if (b <= a) b = std::min(n, a + 1);
  if (a >= b) return 0;
  double s = 0;
  for (size_t i = a; i < b; ++i) s += v[i];
  return s / double(b - a);
}

}  // namespace vireon::detail
