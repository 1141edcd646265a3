#include "SongOnsets.h"

#include <fftw3.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

std::optional<SongOnsets> SongOnsets::FromOgg(const std::filesystem::path& file) {
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return std::nullopt;
  const vorbis_info* info = ov_info(&vf, -1);
  const int rate = int(info->rate), channels = info->channels;
  std::vector<float> mono;
  float** pcm = nullptr;
  int section = 0;
  long n = 0;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
    for (long i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < channels; ++c) s += pcm[c][i];
      mono.push_back(s / float(channels));
    }
  ov_clear(&vf);
  if (n < 0 || mono.empty()) return std::nullopt;
  return SongOnsets(mono, rate);
}

SongOnsets::SongOnsets(const std::vector<float>& mono, int rate) : rate_(rate) {
  const int bins = size_ / 2 + 1;
  std::vector<float> in(size_), window(size_);
  for (int i = 0; i < size_; ++i)
    window[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (size_ - 1)));
  fftwf_complex* out = fftwf_alloc_complex(bins);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(size_, in.data(), out, FFTW_ESTIMATE);
  // Bands a third of an octave wide from 40 Hz to 12.7 kHz, each counted alike: a kick in the
  // lowest bands weighs as much as a violin's attack or a hi-hat in the upper ones.
  std::vector<int> edges;
  for (double f = 40; f < 13000; f *= std::pow(2.0, 1.0 / 3)) {
    const int bin = std::clamp(int(std::lround(f * size_ / rate)), 1, bins - 1);
    if (edges.empty() || bin > edges.back()) edges.push_back(bin);
  }
  const size_t bands = edges.size() - 1;
  std::vector<std::vector<double>> level(mono.size() / hop_ + 1, std::vector<double>(bands, 0));
  double loudest = 0;
  // Step i's window is centred on sample i * hop.
  for (size_t i = 0; i < level.size(); ++i) {
    const long start = long(i) * hop_ - size_ / 2;
    for (int k = 0; k < size_; ++k) {
      const long j = start + k;
      in[k] = (j >= 0 && j < long(mono.size()) ? mono[j] : 0.0f) * window[k];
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
  // Decibels over a floor 60 dB under the loudest band, so silence and the reverb's last
  // breath do not flicker; each band's rise over 10 ms (two steps), summed over the bands.
  const double floor = loudest * 1e-6;
  for (auto& frame : level)
    for (double& v : frame) v = 10 * std::log10(v + floor);
  flux_.assign(level.size(), 0.0);
  for (size_t i = 2; i < level.size(); ++i)
    for (size_t b = 0; b < bands; ++b) flux_[i] += std::max(0.0, level[i][b] - level[i - 2][b]);
}

double SongOnsets::StrengthAt(double seconds, double window) const {
  const long a = std::max(0L, long(std::floor((seconds - window) * rate_ / hop_)));
  const long b =
      std::min(long(flux_.size()) - 1, long(std::ceil((seconds + window) * rate_ / hop_)));
  double best = 0;
  for (long i = a; i <= b; ++i) best = std::max(best, flux_[i]);
  return best;
}
