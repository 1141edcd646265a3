#include "game/mymusic/TruePeak.h"

#include <algorithm>
#include <cmath>

namespace vireon::detail {
namespace {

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
}  // namespace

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

}  // namespace vireon::detail
