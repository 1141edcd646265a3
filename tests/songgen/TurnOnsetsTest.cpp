// The rule that every turn has an onset of its own, on small synthetic songs: clicks and
// bursts placed where the rule must hear them or not.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "tools/songgen/TurnOnsets.h"

namespace {

using vireon::songgen::TurnOnsets;

constexpr int kRate = 44100;

// A decaying burst at `seconds`: noise (high band) or a 60 Hz thump (low band).
void Add(std::vector<float>& s, double seconds, bool low, float gain, std::mt19937& rng) {
  std::uniform_real_distribution<float> noise(-1, 1);
  const size_t at = size_t(seconds * kRate);
  for (size_t i = 0; i < size_t(kRate / 10) && at + i < s.size(); ++i) {
    const float env = gain * std::exp(-float(i) / (kRate * 0.02f));
    const float x =
        low ? float(std::sin(2 * std::numbers::pi * 60.0 * double(i) / kRate)) : noise(rng);
    s[at + i] += env * x;
  }
}

TEST(TurnOnsets, ATurnNeedsAnOnsetThatStandsOutFromItsNeighbourhood) {
  // Ten seconds; beats every 0.5 s carry a low thump and a hiss. From 5 s a hiss every 50 ms
  // (a busy hi-hat) runs in the high band as loudly as the beats' own.
  std::mt19937 rng(7);
  std::vector<float> s(size_t(kRate) * 10, 0.0f);
  std::vector<double> beats;
  for (double t = 0.5; t < 9.6; t += 0.5) {
    beats.push_back(t);
    Add(s, t, true, 0.5f, rng);
    Add(s, t, false, 0.2f, rng);
  }
  for (double t = 5.0; t < 9.9; t += 0.05) Add(s, t, false, 0.2f, rng);
  Add(s, 6.27, false, 0.2f, rng);  // a hiss off the grid, no louder than the busy ones
  const TurnOnsets onsets(s, kRate);
  struct Case {
    const char* name;
    double turn;
    bool heard;
  };
  const std::vector<Case> cases = {
      {"on a beat in a quiet bar", 2.0, true},
      {"between beats, in silence", 2.25, false},
      {"on a beat under the busy hats: the thump carries it", 7.0, true},
      {"off the beat under the busy hats", 6.27, false},
  };
  std::vector<double> turns;
  for (const Case& c : cases) turns.push_back(c.turn);
  const auto judged = onsets.Judge(turns, beats);
  ASSERT_EQ(judged.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(judged[i].heard, cases[i].heard)
        << cases[i].name << ": ratio " << judged[i].ratio << " in the "
        << TurnOnsets::BandName(judged[i].band) << " band, " << judged[i].ofBeat << " of a beat";
  }
  EXPECT_EQ(judged[2].band, 0) << "the low band hears the beat under the hats";
}

}  // namespace
