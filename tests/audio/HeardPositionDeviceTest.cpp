// The heard position on SDL's own audio path. The disk driver writes each buffer to a file at
// the moment it would go to the speaker; a song whose every frame carries its own index (a WAV)
// or a click track (Ogg Vorbis, as the game's songs) lets the output say which song frame was
// sounding at any moment. The position the backend reports as heard must land within 5 ms of
// it, through a start and a seek.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SdlAudioBackend.h"
#include "tests/audio/AudioFixtures.h"

using namespace eng;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kBuffer = 2048;  // 8 KiB: the disk driver's stdio writes reach the pipe one by one

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 16-bit stereo at 44.1 kHz: frame i holds i + 1 (left: its low 15 bits, right: the rest), so
// silence (0, 0) is told apart from the song.
void WriteIndexedWav(const fs::path& file, double seconds) {
  const auto frames = static_cast<uint32_t>(seconds * kRate);
  std::vector<int16_t> s(size_t(frames) * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    s[2 * i] = int16_t((i + 1) & 0x7fff);
    s[2 * i + 1] = int16_t((i + 1) >> 15);
  }
  testaudio::WritePcmWav(file, s, kRate, 2);
}

struct Sample {
  double at;        // steady clock (s)
  double heard;     // the backend's heard position (s)
  uint64_t frames;  // frames the driver had written by then
  bool clean;       // nothing was written and no time was lost while the heard position was read
};

// The disk driver's output through a named pipe, drained by the thread that samples the heard
// position: what has been written at a moment is what was read plus nothing pending, with no
// reader thread's wake-up in between.
class OutputPipe {
 public:
  explicit OutputPipe(const fs::path& fifo) {
    fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // before the driver opens it for writing
  }
  ~OutputPipe() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  /// Reads what is there; the frames written so far.
  uint64_t Drain() {
    char chunk[1 << 16];
    for (ssize_t n; (n = read(fd_, chunk, sizeof chunk)) > 0;)
      bytes_.insert(bytes_.end(), chunk, chunk + n);
    return bytes_.size() / 4;
  }
  /// The song position (s) of output frame `n`, or -1 for silence or beyond the output.
  double SongPositionAt(uint64_t n) const {
    if (!positions_.empty()) return n < positions_.size() ? positions_[n] : -1;
    if (4 * n + 3 >= bytes_.size()) return -1;
    int16_t l = 0, r = 0;
    std::memcpy(&l, &bytes_[4 * n], 2);
    std::memcpy(&r, &bytes_[4 * n + 2], 2);
    const int64_t v = int64_t(uint16_t(l)) | (int64_t(uint16_t(r)) << 15);
    return v == 0 ? -1 : double(v - 1) / kRate;
  }
  /// A click track's output (a lossy song carries no frame index): each click's onset is
  /// the song position of its beat, the frames after it count on from there. A click that does
  /// not follow the last one by `interval` is the first after the seek to `seekTarget`.
  void MapClicks(double interval, double seekTarget) {
    const uint64_t frames = bytes_.size() / 4, beat = uint64_t(interval * kRate);
    positions_.assign(frames, -1);
    int64_t click = -1, onset = -1;
    for (uint64_t n = 0; n < frames; ++n) {
      int16_t l = 0;
      std::memcpy(&l, &bytes_[4 * n], 2);
      if (std::abs(l) > 8000 && (onset < 0 || n - onset > beat / 2)) {
        if (click < 0)
          click = 0;
        else if (std::llabs(int64_t(n - onset) - int64_t(beat)) <= 3)
          ++click;
        else
          click = std::llround(seekTarget / interval);
        onset = int64_t(n);
      }
      if (onset >= 0 && n - onset <= beat + 3)
        positions_[n] = double(click) * interval + double(n - onset) / kRate;
    }
  }

 private:
  int fd_ = -1;
  std::vector<char> bytes_;
  std::vector<double> positions_;
};

// 16-bit stereo at `rate`: a 2 ms burst of 3 kHz at every `interval` seconds, else silence.
void WriteClickWav(const fs::path& file, double seconds, double interval, int rate) {
  const auto frames = static_cast<uint32_t>(seconds * rate);
  std::vector<int16_t> s(size_t(frames) * 2, 0);
  const uint32_t beat = uint32_t(interval * rate), burst = uint32_t(rate / 500);
  for (uint32_t start = 0; start + burst < frames; start += beat)
    for (uint32_t i = 0; i < burst; ++i)
      s[2 * (start + i)] = s[2 * (start + i) + 1] =
          int16_t(16000 * std::sin(2 * M_PI * 3000.0 * i / rate + M_PI / 2));
  testaudio::WritePcmWav(file, s, rate, 2);
}

class HeardPositionDevice : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = testaudio::ScratchDir("heard");
    fs::path song = dir / "indexed.wav";
    if (clicks()) {
      // The game's songs are Ogg Vorbis at the device's rate: a click track survives the lossy
      // encoding.
      WriteClickWav(dir / "clicks.wav", 8, kClickInterval, kRate);
      song = dir / "clicks.ogg";
      const std::string cmd =
          "oggenc -Q -q 6 -o '" + song.string() + "' '" + (dir / "clicks.wav").string() + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << "oggenc could not write the song";
    } else {
      WriteIndexedWav(song, 8);
    }
    clip = AudioClip::Load(song);
    ASSERT_NE(clip, nullptr);
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  bool clicks() const { return std::string(GetParam()) == "ogg"; }
  static constexpr double kClickInterval = 0.1;

  fs::path dir;
  std::shared_ptr<AudioClip> clip;
};

TEST_P(HeardPositionDevice, DiskDriverHeardPositionMatchesTheWrittenOutput) {
  const fs::path fifo = dir / "out.raw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  OutputPipe output(fifo);
  ASSERT_TRUE(output.ok());
  std::vector<Sample> samples;
  double startAt = 0, seekAt = 0;
  {
    std::string error;
    auto backend = SdlAudioBackend::Open({kRate, kBuffer, 8}, &error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_NEAR(backend->outputLatency(), double(kBuffer) / kRate, 1e-6);
    AudioPlayer song(backend, VoiceKind::Music);
    song.SetClip(clip);
    std::this_thread::sleep_for(100ms);  // the device runs before the song starts, as in a game
    output.Drain();
    song.Play();
    startAt = Now();
    while (Now() - startAt < 3.0) {
      if (seekAt == 0 && Now() - startAt > 1.5) {
        song.SetTime(5.0);
        seekAt = Now();
      }
      const uint64_t frames = output.Drain();
      const double at = Now();
      const double heard = song.heardTime();
      const bool clean = Now() - at < 0.0002 && output.Drain() == frames;
      samples.push_back({at, heard, frames, clean});
      backend->Update(0);
      std::this_thread::sleep_for(300us);
    }
    song.Stop();
  }  // the device closes
  output.Drain();
  if (clicks()) output.MapClicks(kClickInterval, 5.0);

  // A buffer sounds from the start of its write until the next one's. The write began between
  // the last sample that had seen none of it and the first that saw some (a pipe may pass it
  // in two pieces); only moments whose buffer began within a known millisecond count.
  std::map<uint64_t, size_t> firstSeen;  // a buffer's end (frames) -> first sample seeing it
  uint64_t registered = 0;
  for (size_t i = 0; i < samples.size(); ++i)
    for (; registered < samples[i].frames; registered += kBuffer)
      firstSeen.emplace(registered + kBuffer, i);
  double worst = 0;
  int checked = 0;
  for (const Sample& s : samples) {
    if (s.frames == 0 || !s.clean) continue;
    const uint64_t end = (s.frames + kBuffer - 1) / kBuffer * kBuffer;  // the one sounding
    const size_t first = firstSeen[end];
    if (first == 0) continue;
    const double before = samples[first - 1].at, seen = samples[first].at;
    if (seen - before > 0.001) continue;
    // Right after the start and the seek what sounds is what was mixed before them.
    if (s.at < startAt + 0.1 || (s.at > seekAt && s.at < seekAt + 0.1)) continue;
    const double since = s.at - (before + seen) / 2;
    const uint64_t n =
        end - kBuffer + std::min<uint64_t>(kBuffer - 1, uint64_t(std::max(0.0, since) * kRate));
    const double truth = output.SongPositionAt(n);
    if (truth < 0) continue;
    worst = std::max(worst, std::abs(s.heard - truth));
    ++checked;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_LT(worst, 0.005) << "worst heard-position error " << worst * 1000 << " ms";
  std::printf("disk driver, %s song: %d moments checked, worst heard-position error %.2f ms\n",
              GetParam(), checked, worst * 1000);
}

INSTANTIATE_TEST_SUITE_P(Songs, HeardPositionDevice, ::testing::Values("wav", "ogg"));

// The dummy driver plays nothing but keeps the device's pace: the heard position never steps
// back and moves with the clock between the device's buffers, at its latency of one buffer.
TEST(HeardPositionDummy, AdvancesSteadilyAtTheDevicesPace) {
  const fs::path dir = testaudio::ScratchDir("heard-dummy");
  WriteIndexedWav(dir / "indexed.wav", 4);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto backend = SdlAudioBackend::Open({kRate, 1024, 8}, &error);
  ASSERT_NE(backend, nullptr) << error;
  std::this_thread::sleep_for(100ms);
  EXPECT_NEAR(backend->outputLatency(), 1024.0 / kRate, 1e-6);
  // A sound started now waits for the next buffer at most.
  EXPECT_GE(backend->startDelay(), 0.0);
  EXPECT_LE(backend->startDelay(), 1024.0 / kRate + 1e-6);
  AudioPlayer song(backend, VoiceKind::Music);
  song.SetClip(AudioClip::Load(dir / "indexed.wav"));
  song.Play();
  const double start = Now();
  double last = song.heardTime(), lastAt = start;
  std::vector<double> stepErrors;
  while (Now() - start < 2.0) {
    std::this_thread::sleep_for(1ms);
    const double at = Now(), heard = song.heardTime();
    EXPECT_GE(heard, last);
    // Between two reads the song moves as the clock does (but for a late buffer now and then).
    stepErrors.push_back(std::abs((heard - last) - (at - lastAt)));
    last = heard;
    lastAt = at;
  }
  std::sort(stepErrors.begin(), stepErrors.end());
  EXPECT_LT(stepErrors[stepErrors.size() / 2], 0.0005);
  // Two seconds in, what is heard trails what the mixer has decoded.
  EXPECT_LT(song.heardTime(), song.time());
  EXPECT_NEAR(song.heardTime(), Now() - start, 0.05);
}

}  // namespace
