/*
 * Loads generated sound files through AudioClip::Load and compares what the clip reports with what
 * was written. Good files cover WAV and Ogg, one of them under the wrong extension; bad files must
 * yield null and a single log line. The Ogg cases need oggenc, and the length test stops if it
 * cannot run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/io/Log.h"
#include "tests/audio/AudioFixtures.h"

using eng::AudioClip;
using eng::AudioFormat;

namespace {

// These values both create the file and serve as the expected result. An Ogg case must have 2
// channels, because WriteSineOgg encodes a stereo source.
struct LengthCase {
  const char* file;
  double seconds;
  int rate;
  int channels;
  bool ogg;
};

TEST(AudioClip, LengthsFromHeaders) {
  const auto dir = testaudio::ScratchDir("clip");
  const LengthCase cases[] = {
      {"mono.wav", 1.5, 22050, 1, false},
      {"stereo.wav", 0.25, 44100, 2, false},
      {"song.ogg", 2.0, 22050, 2, true},
      // Named .wav but holding Ogg data: the content decides, not the name.
      {"misnamed.wav", 0.75, 44100, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = dir / c.file;
    if (c.ogg) {
      const auto tmp = dir / "tmp.ogg";
      ASSERT_TRUE(testaudio::WriteSineOgg(tmp, c.seconds, c.rate));
      std::filesystem::rename(tmp, path);
    } else {
      testaudio::WriteSineWav(path, c.seconds, c.rate, c.channels);
    }
    const auto clip = AudioClip::Load(path);
    ASSERT_NE(clip, nullptr);
    // One millisecond is about 22 frames at 22050 Hz.
    EXPECT_NEAR(clip->length(), c.seconds, 1e-3);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->format(), c.ogg ? AudioFormat::Ogg : AudioFormat::Wav);
    EXPECT_EQ(clip->name(), path.stem().string());
  }
}

TEST(AudioClip, BadFilesGiveNoClipAndOneLogLine) {
  const auto dir = testaudio::ScratchDir("badclip");
  std::ofstream(dir / "text.ogg") << "not a sound";
  // Headers cut short, zero bytes and all (a plain literal would end at the first one).
  std::ofstream(dir / "cut.wav", std::ios::binary) << std::string("RIFF\x10\0\0\0WAVEfmt ", 16);
  std::ofstream(dir / "cut.ogg", std::ios::binary) << std::string("OggS\0\x02", 6);
  for (const char* name : {"text.ogg", "cut.wav", "cut.ogg", "missing.wav"}) {
    SCOPED_TRACE(name);
    // Cleared for each file, so the count below belongs to this load alone. missing.wav is not
    // written above and covers a file that cannot be opened.
    eng::log::ClearRecent();
    EXPECT_EQ(AudioClip::Load(dir / name), nullptr);
    EXPECT_EQ(eng::log::Recent().size(), 1u);
  }
}

}  // namespace
