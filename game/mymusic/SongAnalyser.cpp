/*
 * Runs the whole analysis of a decoded song in a fixed order. Loudness and true peak are measured
 * on the full samples; beats, onsets and energy come from a mono mix, at half rate for high sample
 * rates. The raw beats are then cleaned and placed, bars are found on the placed beats, and
 * sections are cut on those bars, so each later step depends on the results before it. Any failure
 * or cancel goes through one path that empties the result.
 */
#include "game/mymusic/SongAnalyser.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/mymusic/BarFinder.h"
#include "game/mymusic/BeatPlacer.h"
#include "game/mymusic/SectionFinder.h"
#include "game/mymusic/SongFeatures.h"
#include "game/mymusic/TruePeak.h"

namespace vireon {
namespace {

using detail::Cancelled;

// The floor of -200 is what 1e-10 itself converts to; it keeps digital silence from giving minus
// infinity.
double Db(double linear) {
  return linear > 1e-10 ? 20.0 * std::log10(linear) : -200.0;
}

// Strengths 0..1: raw / the 98th percentile, so one freak transient does not flatten the rest.
void NormaliseStrengths(std::vector<SongOnset>& onsets) {
  if (onsets.empty()) return;
  std::vector<float> v;
  v.reserve(onsets.size());
  for (const SongOnset& o : onsets) v.push_back(o.strength);
  // With 120 onsets this is index 117, so the two stronger ones are clamped to 1. A lone onset
  // becomes its own reference.
  const size_t k = std::min(v.size() - 1, size_t(double(v.size()) * 0.98));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  const float top = std::max(v[k], 1e-9f);
  for (SongOnset& o : onsets) o.strength = std::clamp(o.strength / top, 0.0f, 1.0f);
}

// Integrated loudness by libebur128; the true peak by TruePeak above (libebur128's own
// interpolates every sample and took three quarters of the analysis time).
bool Loudness(const DecodedSong& song, SongAnalysis& out,
              const std::function<void(float)>& progress, float to,
              const std::atomic<bool>* cancel) {
  // ebur128_destroy wants the address of the pointer, so the deleter passes that of its own copy.
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
      ebur128_init(unsigned(song.channels), unsigned(song.sampleRate), EBUR128_MODE_I),
      [](ebur128_state* s) { ebur128_destroy(&s); });
  if (!st) return false;
  const size_t frames = song.samples.size() / size_t(song.channels);
  const size_t block = size_t(song.sampleRate);  // one second
  for (size_t f = 0; f < frames; f += block) {
    if (Cancelled(cancel)) return false;
    // Reading the blocks takes the first 80% of this stage's share; the rest is left for the peak
    // scan below.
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
  // Each channel is scanned in place, starting at its own offset and stepping by the channel
  // count; the highest peak counts.
  for (int c = 0; c < song.channels; ++c) {
    if (Cancelled(cancel)) return false;
    peak = std::max(peak, detail::TruePeak(song.samples.data() + c, frames, song.channels));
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
  // A set cancel flag overrides the reason given, because a cancelled stage returns the same plain
  // false as a broken one.
  auto fail = [&](std::string why) {
    error = Cancelled(cancel) ? "cancelled" : std::move(why);
    out = SongAnalysis{};
    return false;
  };
  // At least one second of audio is required: 88200 values for stereo at 44100 Hz. The steps below
  // can therefore divide by the frame count.
  if (song.sampleRate <= 0 || song.channels < 1 || song.channels > 2 ||
      song.samples.size() < size_t(song.channels) * size_t(song.sampleRate))
    return fail("no audio to analyse");
  out.title = song.title;
  out.artist = song.artist;
  out.digest = song.digest;
  out.sampleRate = song.sampleRate;
  const size_t frames = song.samples.size() / size_t(song.channels);
  // Worked out from the samples rather than taken from song.duration, so the beat limit and the
  // end of the last section match the audio analysed: 8820000 stereo values at 44100 Hz are 100 s.
  out.duration = double(frames) / song.sampleRate;

  constexpr float kLoudnessShare = 0.3f;
  if (!Loudness(song, out, progress, kLoudnessShare, cancel)) return fail("loudness unmeasurable");

  // Beats and onsets need no more than 11 kHz of the spectrum: above 32 kHz the mono mix is
  // halved in rate (a 1-2-1 filter first), which halves the tracker's work.
  const bool halve = song.sampleRate > 32000;
  // 44100 Hz becomes 22050, while 32000 Hz stays as it is. Measure() must get this rate, not the
  // song's, for its times to be in real seconds.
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
    // The first sample has no left neighbour and uses itself instead. at(j + 1) stays in range
    // because mono holds frames / 2 samples; an odd last frame is dropped.
    const size_t j = 2 * i;
    mono[i] = 0.25f * (j > 0 ? at(j - 1) : at(j)) + 0.5f * at(j) + 0.25f * at(j + 1);
  }
  detail::SongFeatures m;
  if (!detail::SongFeatures::Measure(mono, rate, m, progress, kLoudnessShare, 0.9f, cancel))
    return fail("the beat tracker could not run");
  if (progress) progress(0.95f);

  // Done before the onsets are used, so BeatPlacer and the result both get the 0..1 strengths.
  NormaliseStrengths(m.onsets);
  std::sort(m.beats.begin(), m.beats.end());
  m.beats.erase(std::remove_if(m.beats.begin(), m.beats.end(),
                               [&](double t) { return t < 0 || t > out.duration; }),
                m.beats.end());
  m.beats = detail::BeatPlacer::Place(m.beats, m, m.onsets);
  out.beats = std::move(m.beats);
  // Copied, not moved, because m is still passed to the bar and section finders.
  out.onsets = m.onsets;
  // Downbeats are indices into out.beats, so the beats must not be changed, sorted or trimmed
  // after this.
  out.downbeats = detail::BarFinder::Downbeats(out.beats, m);
  // Comes last because it reads the duration, beats and downbeats already stored in out.
  out.sections = detail::SectionFinder::Find(out, m);
  if (progress) progress(1.0f);
  return true;
}

}  // namespace vireon
