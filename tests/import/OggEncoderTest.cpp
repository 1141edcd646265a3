/*
 * Encodes generated sine tones to Ogg Vorbis in memory and decodes them again with vorbisfile to
 * check rate, channels, length, level and tags; cancelling, refused settings and the choice of
 * gain are covered too. Sine() makes the interleaved input and OggEncoder::Encode fills a string.
 * Decode() wraps that string in a Memory cursor, which ReadMem advances as vorbisfile asks for
 * bytes.
 */
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "game/mymusic/OggEncoder.h"

using vireon::OggEncoder;
using vireon::OggEncodeSettings;

namespace {

std::vector<float> Sine(int rate, int channels, double seconds, float amplitude) {
  std::vector<float> s;
  const int frames = static_cast<int>(rate * seconds);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.push_back(amplitude *
                  static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / rate)));
  return s;
}

struct Memory {
  const std::string* bytes;
  size_t at = 0;
};

// Works like fread: copies at most what is left and returns the number of whole items, so a 0 at
// the end of the string tells vorbisfile that the stream is over.
size_t ReadMem(void* ptr, size_t size, size_t n, void* src) {
  auto* m = static_cast<Memory*>(src);
  const size_t want = std::min(size * n, m->bytes->size() - m->at);
  std::memcpy(ptr, m->bytes->data() + m->at, want);
  m->at += want;
  return want / size;
}

struct Decoded {
  int rate = 0, channels = 0;
  double rms = 0;
  long frames = 0;
  std::string title, artist;
};

Decoded Decode(const std::string& ogg) {
  Memory m{&ogg};
  OggVorbis_File vf;
  // Without a seek callback vorbisfile reads the data as a stream from front to back; without a
  // close callback the Memory stays the caller's.
  ov_callbacks cb{ReadMem, nullptr, nullptr, nullptr};
  Decoded d;
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return d;
  const vorbis_info* vi = ov_info(&vf, -1);
  d.rate = static_cast<int>(vi->rate);
  d.channels = vi->channels;
  // The tag strings belong to vf, so they are copied into d before ov_clear frees them.
  if (vorbis_comment* vc = ov_comment(&vf, -1)) {
    if (char* t = vorbis_comment_query(vc, "TITLE", 0)) d.title = t;
    if (char* a = vorbis_comment_query(vc, "ARTIST", 0)) d.artist = a;
  }
  double sum = 0;
  long count = 0;
  float** pcm = nullptr;
  int section = 0;
  long n;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
    // Measuring channel 0 is enough, as Sine() writes the same value to every channel; n counts
    // frames, not floats.
    for (long i = 0; i < n; ++i) sum += double(pcm[0][i]) * pcm[0][i];
    count += n;
  }
  d.frames = count;
  d.rms = count ? std::sqrt(sum / double(count)) : 0;
  ov_clear(&vf);
  return d;
}

}  // namespace

TEST(OggEncoder, EncodesWithTheGainAndTags) {
  const auto samples = Sine(44100, 2, 2.0, 0.1f);
  OggEncodeSettings s;
  s.gainDb = 12;
  s.title = "Morning Walk";
  s.artist = "The Testers";
  std::string ogg, error;
  std::vector<float> seen;
  ASSERT_TRUE(OggEncoder::Encode(samples, s, ogg, error, [&](float p) { seen.push_back(p); }))
      << error;
  const Decoded d = Decode(ogg);
  EXPECT_EQ(d.rate, 44100);
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.frames, 88200);
  EXPECT_EQ(d.title, "Morning Walk");
  EXPECT_EQ(d.artist, "The Testers");
  // 0.1 sine (rms 0.0707) raised 12 dB (x3.98).
  EXPECT_NEAR(d.rms, 0.0707 * 3.981, 0.01);
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(OggEncoder, MonoAndCancelAndBadSettings) {
  std::string ogg, error;
  OggEncodeSettings mono;
  mono.channels = 1;
  mono.sampleRate = 22050;
  ASSERT_TRUE(OggEncoder::Encode(Sine(22050, 1, 1.0, 0.5f), mono, ogg, error)) << error;
  EXPECT_EQ(Decode(ogg).channels, 1);

  // The flag is already set when Encode is called, so the result does not depend on timing.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(OggEncoder::Encode(Sine(44100, 2, 1.0, 0.5f), {}, ogg, error, {}, &cancel));
  EXPECT_EQ(error, "cancelled");

  OggEncodeSettings six;
  six.channels = 6;
  EXPECT_FALSE(OggEncoder::Encode({}, six, ogg, error));
  EXPECT_NE(error.find("6 channels"), std::string::npos);
}

TEST(OggEncoder, NormalisingGainIsPeakSafe) {
  // The gain aims at -16 LUFS but gives way to the -1 dBTP peak limit and a +20 dB cap. At -23
  // LUFS the aim is +7: a peak of -10 ends at -3 and passes, while a peak of -4 would reach +3, so
  // only -1 - (-4) = 3 is given.
  struct Case {
    double lufs, peak, gain;
  } cases[] = {
      {-16, -3, 0},               // already at the level
      {-23, -10, 7},              // quiet, room above
      {-23, -4, 3},               // quiet, the peak allows only +3 to -1 dBTP
      {-8, 0.5, -8},              // loud: down to -16
      {-60, -50, 20},             // very quiet: held at +20
      {-INFINITY, -INFINITY, 0},  // silence
      {NAN, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(OggEncoder::NormalisingGain(c.lufs, c.peak), c.gain, 1e-4)
        << c.lufs << " LUFS, " << c.peak << " dBTP";
}
