#include "tools/songgen/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>

namespace vireon::songgen {
namespace {

using State = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

State Open(int channels, int rate) {
  return State(
      ebur128_init(unsigned(channels), unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
      [](ebur128_state* s) { ebur128_destroy(&s); });
}

double Db(double linear) {
  return linear > 0 ? 20.0 * std::log10(linear) : -200.0;
}

void RemoveDc(std::vector<float>& s, int channels) {
  const size_t frames = s.size() / size_t(channels);
  if (frames == 0) return;
  for (int c = 0; c < channels; ++c) {
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) sum += s[i * channels + c];
    const float mean = float(sum / double(frames));
    for (size_t i = 0; i < frames; ++i) s[i * channels + c] -= mean;
  }
}

// Gain per frame never above what keeps the frame under `ceiling`: the smallest need within
// the look-ahead, averaged over the look-ahead (so every average still keeps its frame under),
// then released slowly so the gain does not pump.
void Limit(std::vector<float>& s, int channels, int rate, float ceiling) {
  const size_t frames = s.size() / size_t(channels);
  const size_t look = std::max<size_t>(1, size_t(rate) / 200);  // 5 ms
  std::vector<float> need(frames, 1.0f);
  bool any = false;
  for (size_t i = 0; i < frames; ++i) {
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(s[i * channels + c]));
    if (peak > ceiling) {
      need[i] = ceiling / peak;
      any = true;
    }
  }
  if (!any) return;
  // Sliding minimum over [j, j + look) with a monotone queue.
  std::vector<float> lowest(frames, 1.0f);
  std::deque<size_t> q;
  for (size_t k = frames; k-- > 0;) {
    while (!q.empty() && need[q.back()] >= need[k]) q.pop_back();
    q.push_back(k);
    while (q.front() >= k + look) q.pop_front();
    lowest[k] = need[q.front()];
  }
  // Moving average over (i - look, i].
  std::vector<float> gain(frames, 1.0f);
  double sum = 0;
  for (size_t i = 0; i < frames; ++i) {
    sum += lowest[i];
    if (i >= look) sum -= lowest[i - look];
    const double n = double(std::min(i + 1, look));
    // Frames before the start need what the first look-ahead does: no room to ramp down there.
    gain[i] = float((sum + (double(look) - n) * lowest[0]) / double(look));
  }
  const float release = 1.0f - std::exp(-1.0f / (0.08f * float(rate)));  // 80 ms
  float g = 1.0f;
  for (size_t i = 0; i < frames; ++i) {
    g = std::min(gain[i], g + (1.0f - g) * release);
    for (int c = 0; c < channels; ++c) s[i * channels + c] *= g;
  }
}

void Scale(std::vector<float>& s, double db) {
  const float k = float(std::pow(10.0, db / 20.0));
  for (float& x : s) x *= k;
}

}  // namespace

std::optional<LoudnessFigures> Loudness::Measure(const std::vector<float>& interleaved,
                                                 int channels, int rate) {
  if (channels <= 0 || interleaved.size() < size_t(channels)) return std::nullopt;
  State st = Open(channels, rate);
  if (!st) return std::nullopt;
  const size_t frames = interleaved.size() / size_t(channels);
  if (ebur128_add_frames_float(st.get(), interleaved.data(), frames) != EBUR128_SUCCESS)
    return std::nullopt;
  LoudnessFigures f;
  if (ebur128_loudness_global(st.get(), &f.integratedLufs) != EBUR128_SUCCESS ||
      !std::isfinite(f.integratedLufs))
    return std::nullopt;
  double peak = 0;
  for (int c = 0; c < channels; ++c) {
    double p = 0;
    if (ebur128_true_peak(st.get(), unsigned(c), &p) != EBUR128_SUCCESS) return std::nullopt;
    peak = std::max(peak, p);
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) sum += interleaved[i * channels + c];
    f.dcOffset = std::max(f.dcOffset, std::abs(sum / double(frames)));
  }
  f.truePeakDbtp = Db(peak);
  return f;
}

bool Loudness::Normalise(std::vector<float>& s, int channels, int rate, double targetLufs,
                         double ceilingDb, std::string& error) {
  RemoveDc(s, channels);
  const std::vector<float> source = s;
  const float ceiling = float(std::pow(10.0, ceilingDb / 20.0));
  double gain = 0;
  for (int round = 0; round < 6; ++round) {
    auto now = Measure(s, channels, rate);
    if (!now) {
      error = "the loudness cannot be measured (silent?)";
      return false;
    }
    if (std::abs(now->integratedLufs - targetLufs) < 0.1) break;
    // Limiting takes some loudness away: ask for what is still missing, from the source.
    gain += targetLufs - now->integratedLufs;
    s = source;
    Scale(s, gain);
    Limit(s, channels, rate, ceiling);
  }
  // Limiting one side of a waveform more than the other leaves a little offset behind.
  RemoveDc(s, channels);
  return true;  // the caller checks the rendered file against the rules
}

bool Loudness::Keeps(const LoudnessFigures& f, const LoudnessRules& r, std::string& why) {
  char line[160];
  if (std::abs(f.integratedLufs - r.targetLufs) > r.toleranceLu) {
    std::snprintf(line, sizeof line, "integrated loudness %.1f LUFS, %.0f +- %.0f LU needed",
                  f.integratedLufs, r.targetLufs, r.toleranceLu);
    why = line;
    return false;
  }
  if (f.truePeakDbtp > r.maxTruePeakDbtp) {
    std::snprintf(line, sizeof line, "true peak %.2f dBTP, at most %.1f dBTP allowed",
                  f.truePeakDbtp, r.maxTruePeakDbtp);
    why = line;
    return false;
  }
  if (f.dcOffset > r.maxDcOffset) {
    std::snprintf(line, sizeof line, "DC offset %.4f, at most %.4f allowed", f.dcOffset,
                  r.maxDcOffset);
    why = line;
    return false;
  }
  return true;
}

std::string Loudness::Describe(const LoudnessFigures& f) {
  char line[128];
  std::snprintf(line, sizeof line, "%.1f LUFS, true peak %.1f dBTP, DC offset %.5f",
                f.integratedLufs, f.truePeakDbtp, f.dcOffset);
  return line;
}

}  // namespace vireon::songgen
