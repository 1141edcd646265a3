// The heard position on SDL's own audio path. The disk driver writes each buffer to a file at
// the moment it would go to the speaker; a song whose every frame carries its own index lets the
// file say which song frame was sounding at any moment. The position the backend reports as
// heard must land within 5 ms of it, through a start and a seek.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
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
constexpr int kBuffer = 2048;  // 8 KiB: the disk driver's writes then reach the pipe one by one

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
  const uint32_t bytes = uint32_t(s.size() * 2);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(s.data()), bytes);
}

struct Sample {
  double at;     // steady clock (s)
  double heard;  // the backend's heard position (s)
};

// The disk driver's output, read from a named pipe as it is written: each buffer with the moment
// it arrived (it sounds from then until the next one).
class OutputReader {
 public:
  explicit OutputReader(fs::path fifo) : fifo_(std::move(fifo)) {
    thread_ = std::thread([this] {
      const int fd = open(fifo_.c_str(), O_RDONLY);  // waits for the driver to open it
      if (fd < 0) return;
      std::vector<char> chunk(1 << 16);
      for (ssize_t n; (n = read(fd, chunk.data(), chunk.size())) > 0;) {
        const double at = Now();
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + n);
        arrivals_.push_back({at, bytes_.size() / 4});
      }
      close(fd);
    });
  }
  ~OutputReader() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  struct Arrival {
    double at;
    uint64_t frames;  // frames received up to and with this piece
  };
  const std::vector<Arrival>& arrivals() const { return arrivals_; }
  /// The song position (s) of output frame `n`, or -1 for silence or beyond the output.
  double SongPositionAt(uint64_t n) const {
    if (4 * n + 3 >= bytes_.size()) return -1;
    int16_t l = 0, r = 0;
    std::memcpy(&l, &bytes_[4 * n], 2);
    std::memcpy(&r, &bytes_[4 * n + 2], 2);
    const int64_t v = int64_t(uint16_t(l)) | (int64_t(uint16_t(r)) << 15);
    return v == 0 ? -1 : double(v - 1) / kRate;
  }
  /// The song position sounding at `at`, from the output; -1 when unknown.
  double HeardAt(double at) const {
    auto it = std::upper_bound(arrivals_.begin(), arrivals_.end(), at,
                               [](double t, const Arrival& a) { return t < a.at; });
    if (it == arrivals_.begin()) return -1;
    --it;
    const uint64_t before = it == arrivals_.begin() ? 0 : std::prev(it)->frames;
    if (it->frames - before != kBuffer) return -1;  // a piece that is not one buffer: skip
    const uint64_t into = std::min<uint64_t>(kBuffer - 1, uint64_t((at - it->at) * kRate));
    return SongPositionAt(before + into);
  }

 private:
  fs::path fifo_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<char> bytes_;
  std::vector<Arrival> arrivals_;
};

class HeardPositionDevice : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = testaudio::ScratchDir("heard");
    WriteIndexedWav(dir / "indexed.wav", 8);
    fs::path song = dir / "indexed.wav";
    if (std::string(GetParam()) == "flac") {
      song = dir / "indexed.flac";
      const std::string cmd =
          "sox -R '" + (dir / "indexed.wav").string() + "' '" + song.string() + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << "sox could not write FLAC";
    }
    clip = AudioClip::Load(song);
    ASSERT_NE(clip, nullptr);
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  fs::path dir;
  std::shared_ptr<AudioClip> clip;
};

TEST_P(HeardPositionDevice, DiskDriverHeardPositionMatchesTheWrittenOutput) {
  const fs::path fifo = dir / "out.raw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  OutputReader output(fifo);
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
    song.Play();
    startAt = Now();
    while (Now() - startAt < 3.0) {
      if (seekAt == 0 && Now() - startAt > 1.5) {
        song.SetTime(5.0);
        seekAt = Now();
      }
      samples.push_back({Now(), song.heardTime()});
      backend->Update(0);
      std::this_thread::sleep_for(500us);
    }
    song.Stop();
  }  // the device closes, and with it the pipe
  output.Join();

  double worst = 0;
  int checked = 0;
  for (const Sample& s : samples) {
    // Right after the start and the seek what sounds is what was mixed before them.
    if (s.at < startAt + 0.1 || (s.at > seekAt && s.at < seekAt + 0.1)) continue;
    const double truth = output.HeardAt(s.at);
    if (truth < 0) continue;
    if (getenv("HEARD_TRACE")) std::printf("%.4f %.4f %.4f\n", s.at - startAt, s.heard, truth);
    worst = std::max(worst, std::abs(s.heard - truth));
    ++checked;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_LT(worst, 0.005) << "worst heard-position error " << worst * 1000 << " ms";
  std::printf("disk driver, %s song: %d moments checked, worst heard-position error %.2f ms\n",
              GetParam(), checked, worst * 1000);
}

INSTANTIATE_TEST_SUITE_P(Songs, HeardPositionDevice, ::testing::Values("wav"));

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
  AudioPlayer song(backend, VoiceKind::Music);
  song.SetClip(AudioClip::Load(dir / "indexed.wav"));
  song.Play();
  const double start = Now();
  double last = song.heardTime(), lastAt = start, worstStep = 0;
  while (Now() - start < 2.0) {
    std::this_thread::sleep_for(1ms);
    const double at = Now(), heard = song.heardTime();
    EXPECT_GE(heard, last);
    // Between two reads the song moves as the clock does, give or take the device's drift.
    worstStep = std::max(worstStep, std::abs((heard - last) - (at - lastAt)));
    last = heard;
    lastAt = at;
  }
  EXPECT_LT(worstStep, 0.002);
  // Two seconds in, what is heard trails what the mixer has decoded.
  EXPECT_LT(song.heardTime(), song.time());
  EXPECT_NEAR(song.heardTime(), Now() - start, 0.05);
}

}  // namespace
