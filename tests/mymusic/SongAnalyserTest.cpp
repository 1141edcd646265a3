#include "game/mymusic/SongAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/mymusic/TestSongs.h"

namespace vireon {
namespace {

DecodedSong Decoded(const test::MadeSong& made) {
  DecodedSong d;
  d.sampleRate = made.rate;
  d.channels = made.channels;
  d.samples = made.samples;
  d.title = "t";
  d.artist = "a";
  d.digest = "0123";
  d.duration = double(made.samples.size() / size_t(made.channels)) / made.rate;
  return d;
}

// Known beats matched by detected ones within `tolerance` seconds.
double MatchedShare(const std::vector<double>& known, const std::vector<double>& found,
                    double tolerance = 0.02) {
  size_t hit = 0;
  for (double k : known) {
    const auto it = std::lower_bound(found.begin(), found.end(), k - tolerance);
    if (it != found.end() && *it <= k + tolerance) ++hit;
  }
  return known.empty() ? 0 : double(hit) / double(known.size());
}

// The hello world of the analysis: a beat that speeds up, found beat by beat, with its bars.
TEST(SongAnalyser, FollowsATempoChangeBeatByBeat) {
  const test::MadeSong made = test::BeatSong(40, 100, 4, 0.5, 0.5, 132, 20);
  SongAnalysis a;
  std::string error;
  std::vector<float> seen;
  ASSERT_TRUE(SongAnalyser::Analyse(Decoded(made), a, error, [&](float p) { seen.push_back(p); }))
      << error;
  EXPECT_EQ(a.title, "t");
  EXPECT_EQ(a.artist, "a");
  EXPECT_EQ(a.digest, "0123");
  EXPECT_EQ(a.sampleRate, 44100);
  EXPECT_NEAR(a.duration, 40, 1e-9);
  ASSERT_TRUE(std::is_sorted(a.beats.begin(), a.beats.end()));
  // The tracker needs a few beats to lock on at the start and after the change.
  EXPECT_GE(MatchedShare(made.beats, a.beats), 0.85);
  // Nothing between the beats.
  EXPECT_GE(MatchedShare(a.beats, made.beats), 0.95);

  // Bars start on the kicks (every fourth beat from the first).
  ASSERT_FALSE(a.downbeats.empty());
  size_t onKick = 0;
  for (int d : a.downbeats) {
    ASSERT_GE(d, 0);
    ASSERT_LT(size_t(d), a.beats.size());
    for (size_t k = 0; k < made.beats.size(); k += 4)
      if (std::abs(made.beats[k] - a.beats[size_t(d)]) < 0.02) ++onKick;
  }
  EXPECT_GE(double(onKick) / double(a.downbeats.size()), 0.9);

  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
}

TEST(SongAnalyser, OnsetsAreOrderedWithStrengthsUpToOne) {
  const test::MadeSong made = test::BeatSong(24, 120);
  SongAnalysis a;
  std::string error;
  ASSERT_TRUE(SongAnalyser::Analyse(Decoded(made), a, error)) << error;
  ASSERT_GE(a.onsets.size(), made.beats.size() * 9 / 10);
  float strongest = 0;
  for (size_t i = 0; i < a.onsets.size(); ++i) {
    if (i > 0) EXPECT_LT(a.onsets[i - 1].time, a.onsets[i].time);
    EXPECT_GE(a.onsets[i].strength, 0.0f);
    EXPECT_LE(a.onsets[i].strength, 1.0f);
    strongest = std::max(strongest, a.onsets[i].strength);
  }
  EXPECT_FLOAT_EQ(strongest, 1.0f);
  // Every beat was played, so every beat has its onset.
  std::vector<double> times;
  for (const SongOnset& o : a.onsets) times.push_back(o.time);
  EXPECT_GE(MatchedShare(made.beats, times), 0.95);
}

// A quiet verse then a loud chorus: two sections, back to back over the whole song, the first
// at about half the energy (6 dB down).
TEST(SongAnalyser, SectionsByEnergyCoverTheSong) {
  test::MadeSong made = test::BeatSong(48, 120);
  const size_t half = made.samples.size() / 2;
  for (size_t i = 0; i < half; ++i) made.samples[i] *= 0.5f;
  SongAnalysis a;
  std::string error;
  ASSERT_TRUE(SongAnalyser::Analyse(Decoded(made), a, error)) << error;
  ASSERT_EQ(a.sections.size(), 2u);
  EXPECT_EQ(a.sections.front().start, 0.0);
  EXPECT_EQ(a.sections.back().end, a.duration);
  EXPECT_EQ(a.sections[0].end, a.sections[1].start);
  EXPECT_NEAR(a.sections[0].end, 24, 2.1);  // on a bar line near the change
  EXPECT_NEAR(a.sections[0].energy, 0.5, 0.08);
  EXPECT_FLOAT_EQ(a.sections[1].energy, 1.0f);
}

// Loudness and true peak against values worked out by hand: a 997 Hz sine at amplitude 0.1 in
// both channels reads -20 dB + 0 LUFS (a full-scale stereo sine is 0 LUFS); a sine at a quarter
// of the rate, sampled 45 degrees off its crests, peaks 3 dB above its largest sample.
TEST(SongAnalyser, LoudnessAndTruePeak) {
  test::MadeSong sine;
  sine.rate = 48000;
  const size_t frames = 30 * 48000;
  for (size_t i = 0; i < frames; ++i) {
    const float v = float(0.1 * std::sin(2 * M_PI * 997 * double(i) / 48000));
    sine.samples.push_back(v);
    sine.samples.push_back(v);
  }
  SongAnalysis a;
  std::string error;
  ASSERT_TRUE(SongAnalyser::Analyse(Decoded(sine), a, error)) << error;
  EXPECT_NEAR(a.loudnessLufs, -20.0, 0.1);
  EXPECT_NEAR(a.truePeakDb, -20.0, 0.1);

  test::MadeSong quarter;
  quarter.rate = 48000;
  quarter.channels = 1;
  for (size_t i = 0; i < frames; ++i)
    quarter.samples.push_back(float(0.5 * std::sin(M_PI / 2 * double(i) + M_PI / 4)));
  ASSERT_TRUE(SongAnalyser::Analyse(Decoded(quarter), a, error)) << error;
  EXPECT_NEAR(a.truePeakDb, 20 * std::log10(0.5), 0.2);  // the samples reach only 0.354
}

TEST(SongAnalyser, CancelAndBadInputFailCleanly) {
  const test::MadeSong made = test::BeatSong(30, 120);
  SongAnalysis a;
  std::string error;
  std::atomic<bool> cancel{false};
  int calls = 0;
  EXPECT_FALSE(SongAnalyser::Analyse(
      Decoded(made), a, error,
      [&](float p) {
        if (++calls == 3) cancel = true;
      },
      &cancel));
  EXPECT_EQ(error, "cancelled");
  EXPECT_TRUE(a.beats.empty());

  DecodedSong empty;
  EXPECT_FALSE(SongAnalyser::Analyse(empty, a, error));
  EXPECT_FALSE(error.empty());

  // Silence is a song without beats, not a failure.
  DecodedSong quiet = Decoded(made);
  std::fill(quiet.samples.begin(), quiet.samples.end(), 0.0f);
  ASSERT_TRUE(SongAnalyser::Analyse(quiet, a, error)) << error;
  EXPECT_TRUE(a.onsets.empty());
  ASSERT_EQ(a.sections.size(), 1u);
  EXPECT_EQ(a.sections[0].end, a.duration);
}

}  // namespace
}  // namespace vireon
