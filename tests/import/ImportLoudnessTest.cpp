// A real import (decoder, analyser, generator of this build) of a song made quieter and louder
// than ours: the packaged song measures the shipped songs' loudness, its true peak held.
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <cmath>

#include <gtest/gtest.h>

#include "../io/Scratch.h"
#include "engine/io/ZipPackage.h"
#include "game/mymusic/SongImport.h"
#include "tools/songgen/Loudness.h"

using namespace vireon;

namespace {

struct Pcm {
  int rate = 0, channels = 0;
  std::vector<float> samples;
};

// Returns interleaved samples: vorbisfile hands out one array per channel, so each frame is
// gathered across the channels. A file that cannot be opened gives an empty Pcm, and a read result
// of 0 (end) or below (error) ends the loop.
Pcm DecodeOgg(const std::filesystem::path& file) {
  Pcm p;
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) return p;
  p.rate = static_cast<int>(ov_info(&vf, -1)->rate);
  p.channels = ov_info(&vf, -1)->channels;
  float** pcm = nullptr;
  int section = 0;
  long n;
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < p.channels; ++c) p.samples.push_back(pcm[c][i]);
  ov_clear(&vf);
  return p;
}

void WriteWav(const std::filesystem::path& file, const Pcm& p) {
  SF_INFO info{};
  info.samplerate = p.rate;
  info.channels = p.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  // libsndfile counts frames here, not floats, so the interleaved size is divided by the channel
  // count, which must not be zero.
  sf_writef_float(f, p.samples.data(), static_cast<sf_count_t>(p.samples.size() / p.channels));
  sf_close(f);
}

}  // namespace

TEST(ImportLoudness, QuietAndLoudSongsArePackagedAtTheShippedLoudness) {
  const Pcm minuet = DecodeOgg(std::filesystem::path(VIREON_BINARY_DIR) / "content" / "Audios" /
                               "Music" / "Minuet.ogg");
  ASSERT_GT(minuet.samples.size(), 0u);
  for (double changeDb : {-14.0, +5.0}) {
    SCOPED_TRACE(changeDb);
    Scratch s;
    Pcm song = minuet;
    // Decibels to a linear factor: -14 dB gives about 0.2, +5 dB about 1.78.
    const float k = static_cast<float>(std::pow(10.0, changeDb / 20));
    for (float& x : song.samples) x *= k;  // float WAV: +5 dB goes past full scale, kept
    WriteWav(s.dir / "song.wav", song);
    ImportedSong imported;
    std::string error;
    const auto end = SongImport::RunNow({s.dir / "song.wav", SongDifficulty::Easy, s.dir / "data"},
                                        imported, error);
    // Only this exact text skips the test; any other failure goes on to the assertion below.
    if (error == "Importing songs is not available in this build") GTEST_SKIP() << error;
    ASSERT_EQ(end, SongImport::State::Done) << error;
    // This is the loudness of the source before the gain: about -30 LUFS for the quiet copy and
    // -11 for the loud one, which presumes that Minuet.ogg itself lies near -16.
    EXPECT_NEAR(imported.loudnessLufs, -16 + changeDb, 0.5);
    auto zip = eng::ZipPackage::OpenFile(s.dir / "data" / imported.package);
    ASSERT_TRUE(zip);
    const auto ogg = zip->FilePath("Audios/Music/" + imported.songName + ".ogg");
    ASSERT_TRUE(ogg);
    const Pcm packaged = DecodeOgg(*ogg);
    const auto figures =
        songgen::Loudness::Measure(packaged.samples, packaged.channels, packaged.rate);
    ASSERT_TRUE(figures);
    // The shipped songs' level, unless the peak would pass -1 dBTP (then quieter, never louder).
    EXPECT_LE(figures->truePeakDbtp, -0.5);
    EXPECT_LE(figures->integratedLufs, -15.5);
    // The quiet copy must land within 0.5 of -16; the loud one may end as low as -20, to leave
    // room for the peak limit.
    EXPECT_GE(figures->integratedLufs, changeDb < 0 ? -16.5 : -20.0);
  }
}
