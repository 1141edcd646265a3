#pragma once
// The true peak (ITU-R BS.1770 annex 2, 4x oversampling) of one channel. Internal to
// SongAnalyser.
#include <cstddef>

namespace vireon::detail {

/// The largest magnitude of the signal between and at its samples, linear. `x` holds `frames`
/// frames `stride` floats apart (one channel of an interleaved buffer).
double TruePeak(const float* x, size_t frames, int stride);

}  // namespace vireon::detail
