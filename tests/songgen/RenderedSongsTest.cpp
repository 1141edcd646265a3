// Checks the songs, previews and effects the build rendered into its content folder: lengths
// against each level's run, metadata against the audio, and the beat grid against the kicks.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/songgen/Loudness.h"

#ifndef VIREON_SONGS_RENDERED
// A build that doesn't define this counts as one without songs, and the tests are skipped instead
// of failing on missing files.
#define VIREON_SONGS_RENDERED 0
#endif

namespace fs = std::filesystem;

namespace {

const fs::path kAudios = fs::path(VIREON_BINARY_DIR) / "content" / "Audios";

// GTEST_SKIP returns from the function it stands in, so use this directly in a test body. In a
// helper it would end only the helper.
#define SKIP_WITHOUT_CONTENT() \
  if (!VIREON_SONGS_RENDERED) GTEST_SKIP() << "songs are not rendered (VIREON_BUILD_CONTENT off)"

struct Audio {
  int rate = 0;
  int channels = 0;
  std::vector<float> mono;         // channels averaged
  std::vector<float> interleaved;  // as decoded (DecodeOgg only)
};

std::optional<Audio> DecodeOgg(const fs::path& path) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return std::nullopt;
  Audio a;
  vorbis_info* info = ov_info(&vf, -1);
  a.rate = int(info->rate);
  a.channels = info->channels;
  float** pcm = nullptr;
  int section = 0;
  long n = 0;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    for (long i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < a.channels; ++c) {
        s += pcm[c][i];
        a.interleaved.push_back(pcm[c][i]);
      }
      a.mono.push_back(s / float(a.channels));
    }
  }
  ov_clear(&vf);
  if (n < 0) return std::nullopt;
  return a;
}

// 16-bit PCM WAV as SoX writes it.
std::optional<Audio> ReadWav(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), {});
  // 44 bytes is the smallest plain PCM file: 12 for the RIFF header, 24 for the format chunk and 8
  // for the data chunk's header.
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  // WAV is little-endian: bytes 34 12 (hex) read as 0x1234. The uint8_t casts matter because char
  // may be signed, and a byte of 0x80 or more would then spread ones into the upper bits.
  auto u16 = [&](size_t o) { return uint16_t(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8); };
  auto u32 = [&](size_t o) { return uint32_t(u16(o) | uint32_t(u16(o + 2)) << 16); };
  Audio a;
  int bits = 0;
  // Walks the chunks, each with a 4-byte id and a 4-byte size before its body. Unknown chunks are
  // stepped over. The format chunk has to come before the data, which is read only once 16 bits
  // and a channel count are known.
  for (size_t o = 12; o + 8 <= b.size();) {
    uint32_t size = u32(o + 4);
    if (std::memcmp(b.data() + o, "fmt ", 4) == 0) {
      a.channels = u16(o + 10);
      a.rate = int(u32(o + 12));
      bits = u16(o + 22);
    } else if (std::memcmp(b.data() + o, "data", 4) == 0 && bits == 16 && a.channels > 0) {
      // The stated size is capped at the bytes that are really there, so a cut-off file or an
      // oversized length can't cause reads past the buffer.
      size_t frames = std::min<size_t>(size, b.size() - o - 8) / (2 * a.channels);
      for (size_t i = 0; i < frames; ++i) {
        float s = 0;
        for (int c = 0; c < a.channels; ++c)
          s += int16_t(u16(o + 8 + (i * a.channels + c) * 2)) / 32768.0f;
        a.mono.push_back(s / float(a.channels));
      }
      return a;
    }
    // Chunks are padded to an even length and the pad byte isn't in the size: a body of 5 bytes
    // moves on by 8 + 5 + 1 = 14.
    o += 8 + size + (size & 1);
  }
  return std::nullopt;
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

// Level relative to full scale: a constant 1.0 gives 0 dB and 0.01 gives -40 dB. The tiny term
// turns pure silence into -200 dB instead of minus infinity. `count` must not be zero.
double RmsDb(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return 10 * std::log10(sum / double(count) + 1e-20);
}

// Offset (ms) of the beat grid that best matches the rises of low-band energy (kick and
// bass), searched over +-150 ms. Near zero means the metadata's beats are where they sound.
int BestGridOffsetMs(const Audio& a, double firstBeat, double secondsPerBeat, int64_t beats) {
  // Two one-pole low-passes near 120 Hz, then 5 ms RMS frames and their positive rises.
  const double k = 1 - std::exp(-2 * std::numbers::pi * 120.0 / a.rate);
  double y1 = 0, y2 = 0;
  // Integer division: 220 samples at 44100 Hz, or about 200.45 frames a second. Counting on 200
  // would put the grid some 27 frames, about 136 ms, out after one minute.
  const int hop = a.rate / 200;
  std::vector<double> env;
  double acc = 0;
  for (size_t i = 0; i < a.mono.size(); ++i) {
    y1 += k * (a.mono[i] - y1);
    y2 += k * (y1 - y2);
    acc += y2 * y2;
    if ((i + 1) % hop == 0) {
      env.push_back(std::sqrt(acc / hop));
      acc = 0;
    }
  }
  // 44100 / 200 is not whole: index frames by their true rate or the grid drifts.
  const double framesPerSecond = double(a.rate) / hop;
  std::vector<double> flux(env.size(), 0);
  // Only rises count. A note dying away gives 0, so long bass notes don't pull the grid towards
  // their ends.
  for (size_t i = 1; i < env.size(); ++i) flux[i] = std::max(0.0, env[i] - env[i - 1]);
  int best = 0;
  // Sums are never negative, so the first offset is always taken, and a tie keeps the earlier one.
  // Silent audio therefore returns -150, which the caller's limits reject.
  double bestSum = -1;
  for (int off = -150; off <= 150; off += 5) {
    double sum = 0;
    for (int64_t b = 0; b < beats; ++b) {
      long i = std::lround((firstBeat + b * secondsPerBeat + off / 1000.0) * framesPerSecond);
      // One frame either side is added, so a kick that falls across a frame edge still counts for
      // its beat.
      for (long j = i - 1; j <= i + 1; ++j)
        if (j >= 0 && j < long(flux.size())) sum += flux[j];
    }
    if (sum > bestSum) bestSum = sum, best = off;
  }
  return best;
}

struct Level {
  const char* name;   // preview name, also the song's file name
  double runSeconds;  // the level's run: the music must last at least this long
};

// GoogleTest finds this through the namespace of Level and prints the name in failures instead of
// the struct's raw bytes.
void PrintTo(const Level& level, std::ostream* os) {
  *os << level.name;
}

class SonggenSong : public testing::TestWithParam<Level> {};

TEST_P(SonggenSong, CoversTheRunAndMatchesItsMetadata) {
  SKIP_WITHOUT_CONTENT();
  const Level& level = GetParam();
  const fs::path ogg = kAudios / "Music" / (std::string(level.name) + ".ogg");
  std::ifstream metaFile(kAudios / "Music" / (std::string(level.name) + ".json"));
  ASSERT_TRUE(metaFile) << "no metadata for " << level.name;
  const auto meta = nlohmann::json::parse(metaFile);

  const double spb = meta.at("secondsPerBeat").get<double>();
  const double first = meta.at("firstBeatSeconds").get<double>();
  const int64_t beats = meta.at("beatCount").get<int64_t>();
  const int perBar = meta.at("beatsPerBar").get<int>();
  EXPECT_NEAR(meta.at("bpm").get<double>() * spb, 60.0, 1e-9);
  EXPECT_EQ(beats % perBar, 0);
  EXPECT_EQ(meta.at("barCount").get<int64_t>() * perBar, beats);
  // First beat plus all beats is where the last beat ends. For Minuet, with a run of 60 s, it must
  // fall between 60 and 72 s.
  EXPECT_GE(first + beats * spb, level.runSeconds) << "the music ends before the run does";
  EXPECT_LE(first + beats * spb, level.runSeconds + 12) << "far longer than the run";

  auto audio = DecodeOgg(ogg);
  ASSERT_TRUE(audio) << "cannot decode " << ogg;
  EXPECT_EQ(audio->rate, meta.at("sampleRate").get<int>());
  EXPECT_EQ(int64_t(audio->mono.size()), meta.at("lengthSamples").get<int64_t>());
  EXPECT_NEAR(double(audio->mono.size()) / audio->rate, meta.at("lengthSeconds").get<double>(),
              1e-3);
  EXPECT_GE(meta.at("lengthSeconds").get<double>(), first + beats * spb + 2) << "no tail";
  EXPECT_LT(Peak(audio->mono), 1.0f) << "clipped";

  // Silence before the first beat, sound within 20 ms after it.
  const size_t firstSample = size_t(first * audio->rate);
  // Index of the first sample that reaches 0.01. In a silent file it runs to the end and fails the
  // lateness check.
  size_t onset = 0;
  while (onset < audio->mono.size() && std::fabs(audio->mono[onset]) < 0.01f) ++onset;
  // Allows 1 ms of early sound. The allowance is added on this side because the values are
  // unsigned: taking it from firstSample could wrap around when the first beat is near 0.
  EXPECT_GE(onset + audio->rate / 1000, firstSample) << "sound before the first beat";
  EXPECT_LE(onset, firstSample + size_t(0.02 * audio->rate)) << "first beat is late";

  const int offset = BestGridOffsetMs(*audio, first, spb, beats);
  RecordProperty("gridOffsetMs", offset);
  // The window leans to the late side: the low-pass filters delay the measured rise a little, and
  // a bass note takes time to swell.
  EXPECT_GE(offset, -10) << "beats sound before the metadata's grid";
  EXPECT_LE(offset, 40) << "beats sound after the metadata's grid";
}

TEST_P(SonggenSong, PreviewLoopsCleanly) {
  SKIP_WITHOUT_CONTENT();
  const Level& level = GetParam();
  std::ifstream metaFile(kAudios / "Music" / (std::string(level.name) + ".json"));
  ASSERT_TRUE(metaFile);
  const auto meta = nlohmann::json::parse(metaFile);
  auto preview = DecodeOgg(kAudios / "Audition" / (std::string(level.name) + ".ogg"));
  ASSERT_TRUE(preview);
  const double seconds = double(preview->mono.size()) / preview->rate;
  EXPECT_NEAR(seconds, meta.at("preview").at("lengthSeconds").get<double>(), 1e-3);
  EXPECT_GE(seconds, 15.0);
  EXPECT_LE(seconds, 25.0);
  // Both ends near silence, so the wrap from end to start makes no click.
  EXPECT_LT(std::fabs(preview->mono.front()), 0.01f);
  // The last 10 ms. -40 dB is an RMS of 0.01, the same limit as for the first sample.
  EXPECT_LT(RmsDb(preview->mono, preview->mono.size() - preview->rate / 100, preview->rate / 100),
            -40);
  EXPECT_GT(RmsDb(preview->mono, 0, preview->mono.size()), -30) << "preview nearly silent";
}

// Every song and its preview as a player hears them (the files decoded): one loudness, true
// peak under -1 dBTP, no DC offset. The levels were 7 LU apart when only their peaks were set.
TEST_P(SonggenSong, SongAndPreviewAtOneLoudness) {
  SKIP_WITHOUT_CONTENT();
  const std::string name = GetParam().name;
  for (const fs::path& file :
       {kAudios / "Music" / (name + ".ogg"), kAudios / "Audition" / (name + ".ogg")}) {
    SCOPED_TRACE(file.string());
    auto audio = DecodeOgg(file);
    ASSERT_TRUE(audio);
    auto f = vireon::songgen::Loudness::Measure(audio->interleaved, audio->channels, audio->rate);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->integratedLufs, -16.0, 1.0);
    EXPECT_LE(f->truePeakDbtp, -1.0);
    EXPECT_LE(f->dcOffset, 0.001);
    RecordProperty(file.parent_path().filename().string() + "Lufs",
                   std::to_string(f->integratedLufs));
  }
}

// The name is both the file name to load and the test's suffix, which GoogleTest limits to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, SonggenSong,
                         testing::Values(Level{"Minuet", 60}, Level{"Spring", 58},
                                         Level{"LoveStory", 125}, Level{"City", 85},
                                         Level{"DragonQuest", 140}, Level{"SailorAdventures", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// The loudness pass on signals that need each of its parts: gain up with peaks to limit, gain
// down, and a DC offset to take off.
TEST(SonggenLoudness, NormaliseReachesTheTargetUnderTheCeiling) {
  using vireon::songgen::Loudness;
  const int rate = 44100;
  struct Case {
    const char* name;
    float amplitude;  // of a 440 Hz tone
    float spike;      // a click every second, added on top
    float dc;
  };
  for (const Case& c : {Case{"quiet with loud clicks", 0.05f, 0.9f, 0.0f},
                        Case{"loud", 0.9f, 0.0f, 0.0f}, Case{"offset", 0.2f, 0.0f, 0.05f}}) {
    SCOPED_TRACE(c.name);
    std::vector<float> s(size_t(rate) * 10 * 2);
    for (size_t i = 0; i < s.size() / 2; ++i) {
      float x = c.amplitude * float(std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate));
      if (i % size_t(rate) < 40) x += c.spike;
      s[2 * i] = s[2 * i + 1] = x + c.dc;
    }
    std::string error;
    ASSERT_TRUE(Loudness::Normalise(s, 2, rate, -16, -2, error)) << error;
    auto f = Loudness::Measure(s, 2, rate);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->integratedLufs, -16.0, 0.2);
    EXPECT_LE(Peak(s), std::pow(10.0f, -2.0f / 20.0f) + 0.005f);  // + the offset taken off after
    EXPECT_LT(f->dcOffset, 1e-4);
    std::string why;
    EXPECT_TRUE(Loudness::Keeps(*f, {}, why)) << why;
  }
}

TEST(SonggenLoudness, KeepsNamesTheRuleBroken) {
  using vireon::songgen::Loudness;
  using vireon::songgen::LoudnessFigures;
  const std::vector<std::pair<LoudnessFigures, std::string>> cases = {
      {{-16.9, -1.2, 0.0}, ""},
      {{-17.2, -3.0, 0.0}, "integrated loudness -17.2 LUFS"},
      {{-10.8, -1.0, 0.0}, "integrated loudness -10.8 LUFS"},
      {{-16.0, -0.4, 0.0}, "true peak -0.40 dBTP"},
      {{-16.0, -2.0, 0.0086}, "DC offset 0.0086"}};
  for (const auto& [f, line] : cases) {
    std::string why;
    EXPECT_EQ(Loudness::Keeps(f, {}, why), line.empty()) << line;
    EXPECT_NE(why.find(line), std::string::npos) << why;
  }
}

TEST(SonggenEffects, EveryPlayedEffectIsShortAndAudible) {
  SKIP_WITHOUT_CONTENT();
  for (const char* name :
       {"tap", "reward", "popOut", "complete", "fail", "dead", "star", "getCrown", "unlock"}) {
    // Adds the effect's name to any failure in this pass of the loop, since the checks below don't
    // give it themselves.
    SCOPED_TRACE(name);
    auto wav = ReadWav(kAudios / "Effs" / (std::string(name) + ".wav"));
    ASSERT_TRUE(wav) << "missing or unreadable";
    const double seconds = double(wav->mono.size()) / wav->rate;
    EXPECT_GE(seconds, 0.03);
    EXPECT_LE(seconds, 3.5);
    const float peak = Peak(wav->mono);
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.99f);
  }
}

}  // namespace
