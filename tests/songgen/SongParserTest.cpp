#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/songgen/MidiWriter.h"
#include "tools/songgen/SongParser.h"

using vireon::songgen::Song;
using vireon::songgen::SongParser;

namespace {

constexpr const char* kSmall = R"(title Test
bpm 120
meter 3
lead 0.5      # one beat of silence at 120 bpm
tail 2
preview 1 1
track lead program 6 vel 90 gate 0.5
track drums drums
pattern a
lead: c4:1 e4+g4:.5 f#4!120 r:1 | bb3:3~ |
drums*2: bd hh sd |
end
play a a+12
)";

TEST(SonggenParser, ReadsNotesTimingAndTransposition) {
  std::string error;
  auto song = SongParser::Parse(kSmall, error);
  ASSERT_TRUE(song) << error;
  EXPECT_EQ(song->usPerBeat, 500000);
  EXPECT_EQ(song->beatsPerBar, 3);
  EXPECT_EQ(song->leadTicks, Song::kTicksPerBeat);  // 0.5 s = one beat
  EXPECT_DOUBLE_EQ(song->FirstBeatSeconds(), 0.5);
  EXPECT_EQ(song->beatCount, 12);
  EXPECT_DOUBLE_EQ(song->LengthSeconds(), 0.5 + 6 + 2);
  ASSERT_EQ(song->sections.size(), 2u);
  EXPECT_EQ(song->sections[1].name, "a+12");
  EXPECT_EQ(song->sections[1].firstBeat, 6);

  // First lead notes: c4 on beat 0 (after the lead-in), then the e4+g4 chord on beat 1.
  std::vector<vireon::songgen::NoteEvent> lead;
  for (const auto& n : song->notes)
    if (n.channel == 0) lead.push_back(n);
  ASSERT_EQ(lead.size(), 10u);
  EXPECT_EQ(lead[0].key, 60);
  EXPECT_EQ(lead[0].tick, 480);
  EXPECT_EQ(lead[0].length, 240);  // gate 0.5
  EXPECT_EQ(lead[1].key, 64);
  EXPECT_EQ(lead[2].key, 67);
  EXPECT_EQ(lead[2].tick, 960);
  EXPECT_EQ(lead[3].key, 66);
  EXPECT_EQ(lead[3].velocity, 120);
  EXPECT_EQ(lead[4].key, 58);          // bb3
  EXPECT_EQ(lead[4].length, 3 * 480);  // '~' holds the full length
  EXPECT_EQ(lead[5].key, 72);          // second pass transposed an octave up
  EXPECT_EQ(lead[5].tick, 480 + 6 * 480);

  // Drums stay on channel 9 and are never transposed.
  int kicks = 0;
  for (const auto& n : song->notes)
    if (n.channel == 9 && n.key == 36) ++kicks;
  EXPECT_EQ(kicks, 4);

  auto midi = vireon::songgen::MidiWriter::Write(*song);
  ASSERT_GT(midi.size(), 14u);
  EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
  EXPECT_EQ(midi[10], 0);
  EXPECT_EQ(midi[11], 3);  // tempo track + two tracks
}

// `hits` lay single notes at beats counted from beat 0 over what the patterns play, as a level
// script writes its turns: one beat, or a run FROM..TO/EVERY with TO left out.
TEST(SonggenParser, HitsLandOnTheirBeatsOverThePatterns) {
  std::string error;
  auto song = SongParser::Parse(std::string(kSmall) + "hits drums cl!110 1.5 6..12/1.5\n", error);
  ASSERT_TRUE(song) << error;
  std::vector<int64_t> ticks;
  for (const auto& n : song->notes)
    if (n.channel == 9 && n.key == 75) {
      ticks.push_back(n.tick);
      EXPECT_EQ(n.velocity, 110);
    }
  std::sort(ticks.begin(), ticks.end());
  const int64_t lead = song->leadTicks;
  EXPECT_EQ(ticks,
            (std::vector<int64_t>{lead + 720, lead + 2880, lead + 3600, lead + 4320, lead + 5040}));
  EXPECT_EQ(song->beatCount, 12);  // the music is as long as before
}

// `tempo` and `rubato` move the beats: the metadata's beat times, the MIDI tempo map and the
// seconds of every tick agree, and the same seed wanders the same way on every render.
TEST(SonggenParser, TempoChangesAndRubatoMoveTheBeats) {
  constexpr const char* kMoving = R"(bpm 120
meter 4
lead 0.5
track t
pattern p
t: c4:1 d4 e4 f4 |
end
play p
tempo 150
play p
tempo 100 over 4
play p
rubato 0.05 seed 7
play p p
)";
  std::string error;
  auto song = SongParser::Parse(kMoving, error);
  ASSERT_TRUE(song) << error;
  ASSERT_EQ(song->beatCount, 20);
  ASSERT_EQ(song->beatUs.size(), 20u);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(song->beatUs[size_t(b)], 500000);
  for (int b = 4; b < 8; ++b) EXPECT_EQ(song->beatUs[size_t(b)], 400000);
  // The ramp reaches 100 bpm on its fourth beat, in even steps of bpm.
  EXPECT_EQ(song->beatUs[8], int(std::lround(60e6 / 137.5)));
  EXPECT_EQ(song->beatUs[11], 600000);
  double most = 0;
  for (int b = 12; b < 20; ++b) {
    const double off = std::abs(song->beatUs[size_t(b)] / 600000.0 - 1);
    EXPECT_LE(off, 0.05 + 1e-9);
    most = std::max(most, off);
  }
  EXPECT_GT(most, 0.005);  // it does wander

  EXPECT_DOUBLE_EQ(song->BeatSeconds(0), 0.5);
  EXPECT_DOUBLE_EQ(song->BeatSeconds(4), 0.5 + 4 * 0.5);
  EXPECT_DOUBLE_EQ(song->BeatSeconds(5.5), 2.5 + 1.5 * 0.4);
  EXPECT_NEAR(song->TickSeconds(song->leadTicks + 6 * Song::kTicksPerBeat), 2.5 + 0.8, 1e-12);
  for (double t : {0.25, 1.0, 3.3, 7.77})
    EXPECT_NEAR(song->TickSeconds(song->SecondsTick(t)), t, 0.6 / Song::kTicksPerBeat);
  double sum = 0.5;
  for (int us : song->beatUs) sum += us / 1e6;
  EXPECT_NEAR(song->LengthSeconds(), sum + song->tailSeconds, 1e-9);

  // One tempo event a beat after the first, each at its beat's tick.
  const auto midi = vireon::songgen::MidiWriter::Write(*song);
  int tempoEvents = 0;
  for (size_t i = 0; i + 2 < midi.size(); ++i)
    if (midi[i] == 0xFF && midi[i + 1] == 0x51 && midi[i + 2] == 0x03) ++tempoEvents;
  EXPECT_EQ(tempoEvents, 1 + 20);

  auto again = SongParser::Parse(kMoving, error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->beatUs, song->beatUs);
  auto seeded = SongParser::Parse(std::string(kMoving) + "rubato 0.05 seed 8\nplay p\n", error);
  ASSERT_TRUE(seeded) << error;
  EXPECT_TRUE(std::equal(song->beatUs.begin(), song->beatUs.end(), seeded->beatUs.begin()));

  // A song that never moves keeps the one tempo of before.
  auto steady = SongParser::Parse(kSmall, error);
  ASSERT_TRUE(steady);
  EXPECT_TRUE(steady->beatUs.empty());
}

struct BadCase {
  const char* text;
  const char* message;  // expected part of the error, line number included
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.message;
}

class SonggenParserErrors : public testing::TestWithParam<BadCase> {};

TEST_P(SonggenParserErrors, NameTheLineAndTheFault) {
  std::string error;
  EXPECT_FALSE(SongParser::Parse(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SonggenParserErrors,
    testing::Values(
        BadCase{"meter 4\ntrack t\npattern p\nt: c4 d4 e4 | f4 |\nend\nplay p", "line 4: bar line"},
        BadCase{"track t\npattern p\nt: c4:4\nu: c4:4\nend", "line 4: unknown track 'u'"},
        BadCase{"track t\npattern p\nt: h4:4\nend", "line 3: bad pitch 'h4'"},
        BadCase{"track t drums\npattern p\nt: xx:4\nend", "unknown drum 'xx'"},
        BadCase{"track t\ntrack u\npattern p\nt: c4:4\nu: c4:3\nend", "track 'u' lasts 3"},
        BadCase{"meter 4\ntrack t\npattern p\nt: c4:3\nend", "not whole bars"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nplay q", "line 5: unknown pattern 'q'"},
        BadCase{"track t\npattern p\nt: c4:4\n", "has no 'end'"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nplay p+90", "bad transpose"},
        BadCase{"track t\npattern p\nt: a9:4\nend\nplay p", "bad pitch 'a9'"},
        BadCase{"track t\npattern p\nt: c4:4\nend\npreview 0 2\nplay p", "preview runs past"},
        BadCase{"bpm fast\n", "line 1: bad bpm"}, BadCase{"track t\n", "nothing to play"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nplay p\nhits t c4 3 4",
                "line 6: hit at beat 4 is past"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nplay p\nhits u c4 1",
                "line 6: unknown track 'u'"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nplay p\nhits t c4 0..4", "FROM..TO/EVERY"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nplay p\ntempo 500\nplay p", "line 6: tempo out"},
        BadCase{"track t\npattern p\nt: c4:4\nend\ntempo 90 in 4\nplay p", "BPM over BEATS"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nrubato 0.5\nplay p", "rubato out of range"},
        BadCase{"track t\npattern p\nt: c4:4\nend\nrubato .1 seed x\nplay p", "bad seed"}));

}  // namespace
