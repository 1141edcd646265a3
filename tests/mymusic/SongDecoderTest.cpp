/*
 * Synthesises songs, writes them to disk and checks what SongDecoder::Decode makes of them:
 * samples, tags, digest and error text. One parameterised suite writes the same kind of beat in
 * four formats and compares the decoded samples with the ones written. The other has each case
 * build a bad file and expects a refusal that leaves no samples. Single tests cover the title
 * fallback, the mix to stereo and cancelling. ScratchDir empties its folder on each call, so a
 * test must create its files after that call.
 */
#include "game/mymusic/SongDecoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <fstream>

#include "engine/io/Files.h"
#include "tests/mymusic/TestSongs.h"

namespace vireon {
namespace {

namespace fs = std::filesystem;

struct FormatCase {
  const char* name;
  const char* file;
  // A libsndfile container constant OR-ed with a sample encoding, handed unchanged to WriteSong.
  int format;
  int rate;
  int channels;
  double maxError;  // largest sample difference a lossy codec may leave
};

class SongDecoderFormats : public ::testing::TestWithParam<FormatCase> {};

// Every format a player may bring decodes to the samples written, with its tags, its MD5 and
// without the file changing.
TEST_P(SongDecoderFormats, DecodesSamplesTagsAndDigest) {
  const FormatCase& c = GetParam();
  const fs::path dir = test::ScratchDir(std::string("formats-") + c.name);
  const fs::path file = dir / c.file;
  // 21 s sits just above the 20 s minimum that the "short" case expects. A bpmAfter of 0 keeps the
  // tempo constant, so the 1e9 has no effect and is there only to reach rate and channels.
  const test::MadeSong made = test::BeatSong(21, 120, 4, 0.5, 0.5, 0, 1e9, c.rate, c.channels);
  ASSERT_TRUE(test::WriteSong(file, made, c.format, "Night Train", "The Quiet Ones"));
  if (std::string(c.name) == "mp3") {  // libsndfile writes no tags to MP3: TagLib's ID3v2
    TagLib::FileRef ref(file.c_str());
    ASSERT_FALSE(ref.isNull());
    ref.tag()->setTitle(TagLib::String("Night Train", TagLib::String::UTF8));
    ref.tag()->setArtist(TagLib::String("The Quiet Ones", TagLib::String::UTF8));
    ASSERT_TRUE(ref.save());
  }
  // Taken after the tags are saved, because saving them rewrites the MP3 and changes both its
  // digest and its modification time.
  const auto before = eng::Files::Md5HexOfFile(file);
  struct stat st0 {};
  ASSERT_EQ(::stat(file.c_str(), &st0), 0);

  DecodedSong song;
  std::string error;
  ASSERT_TRUE(SongDecoder::Decode(file, song, error)) << error;
  EXPECT_EQ(song.sampleRate, c.rate);
  EXPECT_EQ(song.channels, c.channels);
  EXPECT_EQ(song.title, "Night Train");
  EXPECT_EQ(song.artist, "The Quiet Ones");
  EXPECT_EQ(song.digest, *before);
  EXPECT_NEAR(song.duration, 21.0, 0.1);  // MP3 adds a frame of padding at most

  // The decoded sound is the one written: the kick of each bar lines up with its time. Lossy
  // codecs shift nothing by more than their decoder delay (removed by the libraries).
  const size_t frames = song.samples.size() / size_t(song.channels);
  // Up to 10 ms may be missing, which is 441 frames at 44100 Hz. Extra frames are limited only by
  // the duration check above.
  ASSERT_GE(frames, made.samples.size() / size_t(c.channels) - size_t(c.rate) / 100);
  double worst = 0;
  // Only the length both sides share is compared, so neither vector is read past its end.
  const size_t n = std::min(frames, made.samples.size() / size_t(c.channels));
  for (size_t i = 0; i < n * size_t(c.channels); ++i)
    worst = std::max(worst, double(std::abs(song.samples[i] - made.samples[i])));
  EXPECT_LT(worst, c.maxError);

  struct stat st1 {};
  ASSERT_EQ(::stat(file.c_str(), &st1), 0);
  // The time is compared down to the nanosecond because equal digests alone would not reveal a
  // rewrite with the same bytes.
  EXPECT_EQ(st1.st_mtim.tv_sec, st0.st_mtim.tv_sec);
  EXPECT_EQ(st1.st_mtim.tv_nsec, st0.st_mtim.tv_nsec);
  EXPECT_EQ(eng::Files::Md5HexOfFile(file), before);
}

// One 16-bit step is about 3e-5 and one 24-bit step about 1.2e-7, so the lossless limits leave
// room for rounding only. The lambda turns the case name into the test's suffix, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, SongDecoderFormats,
    ::testing::Values(
        FormatCase{"wav", "song.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 1e-3},
        FormatCase{"flac", "song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1, 1e-5},
        FormatCase{"ogg", "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.25},
        FormatCase{"mp3", "song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 0.9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongDecoder, TitleFallsBackToTheFileNameAndMoreChannelsMixToStereo) {
  const fs::path dir = test::ScratchDir("fallback");
  test::MadeSong made = test::BeatSong(21, 100, 4, 0.3, 0.5, 0, 1e9, 22050, 1);
  // Six channels, each the mono song.
  test::MadeSong six = made;
  six.channels = 6;
  six.samples.clear();
  // Each mono sample becomes one interleaved frame of six equal values, which keeps the sample
  // count in step with channels = 6.
  for (float s : made.samples) six.samples.insert(six.samples.end(), 6, s);
  // Float samples are stored without rounding, which the 1e-6 tolerance below needs. No title or
  // artist is passed, so WriteSong sets no tags.
  ASSERT_TRUE(test::WriteSong(dir / "my song (live).wav", six, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  DecodedSong song;
  std::string error;
  ASSERT_TRUE(SongDecoder::Decode(dir / "my song (live).wav", song, error)) << error;
  EXPECT_EQ(song.title, "my song (live)");
  EXPECT_EQ(song.artist, "");
  // Must hold before the loop, which indexes the samples as stereo pairs.
  ASSERT_EQ(song.channels, 2);
  // All six inputs are equal, so a mix that keeps the level gives the mono sample back on both
  // sides. 463050 frames in steps of 997 make 465 checks per side.
  for (size_t i = 0; i < made.samples.size(); i += 997) {
    EXPECT_NEAR(song.samples[2 * i], made.samples[i], 1e-6);
    EXPECT_NEAR(song.samples[2 * i + 1], made.samples[i], 1e-6);
  }
}

struct BadCase {
  const char* name;
  // Builds the file in the folder given and returns its path. It is called from the test body, so
  // listing the cases creates nothing.
  std::function<fs::path(const fs::path&)> make;
  const char* says;  // part of the error
};

class SongDecoderRefuses : public ::testing::TestWithParam<BadCase> {};

// Files that make no song: a clear sentence naming the file, nothing decoded.
TEST_P(SongDecoderRefuses, WithAClearError) {
  const BadCase& c = GetParam();
  const fs::path file = c.make(test::ScratchDir(std::string("bad-") + c.name));
  DecodedSong song;
  // Filled beforehand so that the last check proves a failed Decode clears old samples.
  song.samples = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(SongDecoder::Decode(file, song, error));
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_NE(error.find(file.filename().string()), std::string::npos) << error;
  EXPECT_TRUE(song.samples.empty());
}

// The temporary stream closes at the end of its statement, so the bytes are written before the
// path is returned. An existing file is replaced, which the "truncated" case relies on.
fs::path Text(const fs::path& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir / name, std::ios::binary) << bytes;
  return dir / name;
}

fs::path Song(const fs::path& dir, const std::string& name, double seconds, int rate, int format) {
  test::MadeSong s = test::BeatSong(seconds, 120, 4, 0.3, 0.5, 0, 1e9, rate, 1);
  // EXPECT rather than ASSERT, since ASSERT needs a function that returns void.
  EXPECT_TRUE(test::WriteSong(dir / name, s, format));
  return dir / name;
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, SongDecoderRefuses,
    ::testing::Values(
        BadCase{"missing", [](const fs::path& d) { return d / "gone.ogg"; }, "does not exist"},
        BadCase{"folder",
                [](const fs::path& d) {
                  // The folder carries a song's extension, so the name alone cannot decide the
                  // outcome.
                  fs::create_directories(d / "album.mp3");
                  return d / "album.mp3";
                },
                "is not a file"},
        BadCase{"fifo",
                [](const fs::path& d) {
                  ::mkfifo((d / "pipe.wav").c_str(), 0600);
                  // Nothing writes to this FIFO, so a plain blocking open for reading would hang
                  // instead of failing.
                  return d / "pipe.wav";
                },
                "is not a file"},
        BadCase{"empty", [](const fs::path& d) { return Text(d, "empty.ogg", ""); }, "is empty"},
        BadCase{"text", [](const fs::path& d) { return Text(d, "notes.mp3", "just some words\n"); },
                "is not a song we can read"},
        BadCase{"truncated",
                [](const fs::path& d) {
                  const fs::path f =
                      Song(d, "cut.flac", 30, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
                  // Read fully into memory before Text overwrites the same path with the first 60
                  // bytes.
                  const auto bytes = eng::Files::ReadFile(f);
                  return Text(d, "cut.flac", bytes->substr(0, 60));
                },
                "cut.flac"},
        BadCase{"short",
                [](const fs::path& d) {
                  return Song(d, "jingle.wav", 12, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                },
                "is too short: 12 s, at least 20 s"},
        BadCase{"long",
                [](const fs::path& d) {
                  // 960 s at 8000 Hz, mono and 8-bit, keeps the file to about 7.7 MB.
                  return Song(d, "concert.wav", 16 * 60, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
                },
                "is too long: 16 min, at most 15 min"},
        BadCase{"rate",
                [](const fs::path& d) {
                  // One second is also under the 20 s minimum, so the expected text appears only
                  // if the rate is reported ahead of the length.
                  return Song(d, "studio.wav", 1, 192000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                },
                "sample rate of 192000 Hz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongDecoder, CancelStopsItWithNothingKept) {
  const fs::path dir = test::ScratchDir("cancel");
  ASSERT_TRUE(
      test::WriteSong(dir / "a.wav", test::BeatSong(25, 120), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  // Set before Decode starts, so the result does not depend on timing. At 25 s the song has an
  // accepted length, which leaves the flag as the reason to stop.
  std::atomic<bool> cancel{true};
  DecodedSong song;
  std::string error;
  EXPECT_FALSE(SongDecoder::Decode(dir / "a.wav", song, error, &cancel));
  EXPECT_EQ(error, "cancelled");
  EXPECT_TRUE(song.samples.empty());
}

}  // namespace
}  // namespace vireon
