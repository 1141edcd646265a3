// A player's song made into a level: the turns fall on detected onsets only, thin out with
// the difficulty, keep their gaps, and the layout passes every rule of the generator (mended
// where it would not). Songs with known beats: our note files under a moving tempo.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "KnownBeatsSong.h"
#include "game/levelgen/AnalysisScript.h"
#include "game/levelgen/GenerateLevelFromAnalysis.h"

using nlohmann::json;
using vireon::SongAnalysis;
using vireon::SongDifficulty;

namespace {

SongAnalysis Known(const std::string& name, const TempoMap& tempo) {
  SongAnalysis a;
  std::string error;
  EXPECT_TRUE(KnownBeatsAnalysis(
      std::string(VIREON_SOURCE_DIR) + "/tools/songgen/songs/" + name + ".song", tempo, a, error))
      << error;
  return a;
}

// A tempo that moves: slower, then faster, with a swing of 6 % over four bars.
TempoMap Moving() {
  return {{{0, 1.0}, {24, 1.12}, {72, 0.9}}, 0.06, 16, true};
}

json Chart(const vireon::GeneratedLevel& level) {
  const json scene = json::parse(level.sceneJson);
  for (const auto& o : scene["objects"])
    if (o["name"] == "TurnChart") return o["components"][0];
  return {};
}

double NearestOnset(const SongAnalysis& a, double t) {
  double best = 1e9;
  for (const auto& o : a.onsets) best = std::min(best, std::fabs(o.time - t));
  return best;
}

TEST(GeneratedLevel, EveryTurnFallsOnADetectedOnsetAtEveryDifficulty) {
  for (const char* song : {"Minuet", "City", "DragonQuest"}) {
    const SongAnalysis a = Known(song, Moving());
    std::size_t previous = 0;
    for (const auto d : {SongDifficulty::Easy, SongDifficulty::Normal, SongDifficulty::Hard}) {
      SCOPED_TRACE(std::string(song) + " difficulty " + std::to_string(int(d)));
      vireon::GeneratedLevel level;
      std::string error;
      ASSERT_TRUE(vireon::GenerateLevelFromAnalysis(a, d, "Mine", "MySong", level, error)) << error;
      const json chart = Chart(level);
      ASSERT_TRUE(chart.is_object());
      const auto& times = chart["times"];
      ASSERT_GE(times.size(), 4u);
      double worst = 0;
      for (const auto& t : times) worst = std::max(worst, NearestOnset(a, t.get<double>()));
      EXPECT_LT(worst, 0.010);
      // Easy keeps fewer turns than normal, normal fewer than hard.
      EXPECT_GT(times.size(), previous);
      previous = times.size();
      const double minGap = d == SongDifficulty::Easy     ? 0.8
                            : d == SongDifficulty::Normal ? 0.45
                                                          : 0.3;
      for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i].get<double>() - times[i - 1].get<double>(), minGap - 1e-3);
      EXPECT_FALSE(level.songMetaJson.empty());
      EXPECT_FALSE(level.tilePng.empty());
    }
  }
}

// Easy turns only on strong beats: each is an onset at a bar's first beat or among the
// strongest third of the song's onsets.
TEST(GeneratedLevel, EasyTurnsOnlyOnStrongBeats) {
  const SongAnalysis a = Known("SailorAdventures", Moving());
  vireon::GeneratedLevel level;
  std::string error;
  ASSERT_TRUE(
      vireon::GenerateLevelFromAnalysis(a, SongDifficulty::Easy, "Mine", "MySong", level, error))
      << error;
  std::vector<float> s;
  for (const auto& o : a.onsets) s.push_back(o.strength);
  std::sort(s.begin(), s.end());
  const float strong = s[s.size() * 2 / 3];
  const auto chart = Chart(level);  // a range-for over a temporary's member outlives it
  for (const auto& t : chart["times"]) {
    const auto o = std::min_element(a.onsets.begin(), a.onsets.end(), [&](auto& x, auto& y) {
      return std::fabs(x.time - t.get<double>()) < std::fabs(y.time - t.get<double>());
    });
    bool down = false;
    for (const int d : a.downbeats)
      down = down || std::fabs(a.beats[std::size_t(d)] - o->time) < 0.07;
    EXPECT_TRUE(down || o->strength >= strong) << "turn at " << t;
  }
}

// The song's own beats, not one tempo: the floor's beat tiles follow the moving tempo, and the
// metadata hands the beat list on.
TEST(GeneratedLevel, TheMetadataCarriesTheDetectedBeats) {
  const SongAnalysis a = Known("Spring", Moving());
  vireon::GeneratedLevel level;
  std::string error;
  ASSERT_TRUE(
      vireon::GenerateLevelFromAnalysis(a, SongDifficulty::Normal, "Mine", "MySong", level, error))
      << error;
  const json meta = json::parse(level.songMetaJson);
  ASSERT_EQ(meta["beats"].size(), a.beats.size());
  EXPECT_DOUBLE_EQ(meta["beats"][40].get<double>(), a.beats[40]);
  EXPECT_EQ(meta["title"], a.title);
  EXPECT_EQ(meta["digest"], a.digest);
}

TEST(GeneratedLevel, SongsThatGiveNoLevelAreRefusedWithOneLine) {
  const SongAnalysis good = Known("Minuet", {});
  const std::vector<
      std::tuple<const char*, std::function<void(SongAnalysis&)>, std::string, const char*>>
      cases = {
          {"no beats", [](SongAnalysis& a) { a.beats.resize(3); }, "MySong", "too few to lay"},
          {"no onsets", [](SongAnalysis& a) { a.onsets.clear(); }, "MySong", "no onsets"},
          {"beats out of order",
           [](SongAnalysis& a) { std::reverse(a.beats.begin(), a.beats.end()); }, "MySong",
           "too few to lay"},
          {"song name with a folder", [](SongAnalysis&) {}, "../MySong", "cannot name a file"},
          {"empty song name", [](SongAnalysis&) {}, "", "cannot name a file"},
      };
  for (const auto& [what, edit, name, line] : cases) {
    SongAnalysis a = good;
    edit(a);
    vireon::GeneratedLevel level;
    std::string error;
    EXPECT_FALSE(
        vireon::GenerateLevelFromAnalysis(a, SongDifficulty::Normal, "Mine", name, level, error))
        << what;
    EXPECT_NE(error.find(line), std::string::npos) << what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << what;
  }
}

// The analysis is cleaned, not trusted: onsets out of order or with strengths that are not
// numbers, beats that go back, a bar start past the beats and tags that are not UTF-8 still
// give a level whose turns are on the onsets that were sound.
TEST(GeneratedLevel, AnAnalysisWithBadNumbersIsCleanedNotTrusted) {
  SongAnalysis a = Known("Minuet", Moving());
  const SongAnalysis good = a;
  std::reverse(a.onsets.begin(), a.onsets.end());
  a.onsets.push_back({std::nan(""), 0.5f});
  a.onsets.push_back({30.0, std::nanf("")});
  a.onsets.push_back({-4.0, 1.0f});
  a.beats.insert(a.beats.begin() + 10, 1.0);  // back in time
  a.downbeats.push_back(100000);
  a.sections.push_back({50, 40, 0.5f});
  a.title = "Min\xff\xfeuet";
  vireon::GeneratedLevel level;
  std::string error;
  ASSERT_TRUE(
      vireon::GenerateLevelFromAnalysis(a, SongDifficulty::Normal, "Mine", "MySong", level, error))
      << error;
  EXPECT_TRUE(json::accept(level.songMetaJson));
  const json chart = Chart(level);
  // The chart prints times to 5 decimals.
  for (const auto& t : chart["times"]) EXPECT_LT(NearestOnset(good, t.get<double>()), 1e-5);
}

// A refusal takes one thing back: a turn the rules refuse is dropped and the gaps' contents
// are placed again around the turns left; a refused prop is left out.
TEST(GeneratedLevel, ARefusedLayoutIsMendedNotFailed) {
  using vireon::levelgen::AnalysisScript;
  using vireon::levelgen::ScriptError;
  using vireon::levelgen::Subject;
  const SongAnalysis a = Known("City", Moving());
  AnalysisScript script(a, SongDifficulty::Normal, "Mine", "MySong");
  const std::vector<double> before = script.turns();
  ASSERT_GT(before.size(), 10u);
  const double refused = before[7];
  ASSERT_TRUE(script.Mend(ScriptError("refused", Subject::Turn, refused + 0.01)));
  EXPECT_EQ(script.turns().size(), before.size() - 1);
  EXPECT_EQ(std::count(script.turns().begin(), script.turns().end(), refused), 0);
  const auto props = script.Write()["props"];
  ASSERT_FALSE(props.empty());
  const double plate = props[0]["time"];
  ASSERT_TRUE(script.Mend(ScriptError("refused", Subject::Prop, plate)));
  EXPECT_EQ(script.Write()["props"].size(), props.size() - 1);
  EXPECT_FALSE(script.Mend(ScriptError("colours", Subject::Script, 0)));
}

}  // namespace
