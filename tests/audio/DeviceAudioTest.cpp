// The output that follows devices coming and going. The devices here are simulated backends
// with a clock of their own and a switch to lose them; tests/desktop/audio_device_test.sh does
// the same with SDL's real disk driver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/DeviceAudioBackend.h"
#include "engine/audio/SimulatedAudioBackend.h"
#include "tests/audio/AudioFixtures.h"

using namespace eng;

namespace {

class FakeDevice final : public AudioBackend {
 public:
  explicit FakeDevice(double clockStart) : clockStart_(clockStart) {}
  std::unique_ptr<AudioVoice> CreateVoice(VoiceKind kind) override {
    return sim_.CreateVoice(kind);
  }
  void Update(double dt) override { sim_.Update(dt); }
  bool simulated() const override { return false; }
  const char* name() const override { return "fake"; }
  // The offset differs per device: the first starts at 1000 s, the second at 2000 s. An output
  // that passed this value straight through would fail the clock checks.
  double clock() const override { return clockStart_ + sim_.clock(); }
  bool deviceLost() const override { return lost; }

  // Set by a test to play the part of an unplugged device; deviceLost() reports it.
  bool lost = false;

 private:
  SimulatedAudioBackend sim_;
  double clockStart_;
};

// Holds the switches that the device factory reads at each open, so a test can change what the
// next open finds. The clip lasts 6 s, which bounds the song times the tests can expect without
// looping.
class DeviceAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto dir = testaudio::ScratchDir("device");
    testaudio::WriteSineWav(dir / "song.wav", 6.0);
    clip = AudioClip::Load(dir / "song.wav");
    ASSERT_NE(clip, nullptr);
  }
  // The factory captures this fixture, so the output must not outlive it; the tests keep theirs in
  // a local variable.
  std::shared_ptr<DeviceAudioBackend> Make(double retrySeconds = 5) {
    return std::make_shared<DeviceAudioBackend>(
        [this](std::string* error) -> std::shared_ptr<AudioBackend> {
          // A refused open leaves `made` and `last` as they were.
          if (!available) {
            *error = "none plugged in";
            return nullptr;
          }
          if (slowOpen > 0) std::this_thread::sleep_for(std::chrono::duration<double>(slowOpen));
          // Every device's clock reads something else: the output's clock must not jump.
          last = std::make_shared<FakeDevice>(1000.0 * ++made);
          return last;
        },
        retrySeconds);
  }
  // Advances by n frames of 1/60 s without waiting, so 30 frames are 0.5 s of playback.
  static void Frames(AudioBackend& b, int n) {
    for (int i = 0; i < n; ++i) b.Update(1.0 / 60);
  }

  std::shared_ptr<AudioClip> clip;
  bool available = true;
  double slowOpen = 0;  // seconds an open takes
  int made = 0;
  // The newest device. A successful reopen replaces it, so after a loss it points to the new
  // device, not the lost one.
  std::shared_ptr<FakeDevice> last;
};

TEST_F(DeviceAudio, SilentAtStartThenADeviceAppears) {
  available = false;
  auto out = Make();
  EXPECT_TRUE(out->simulated());
  EXPECT_STREQ(out->name(), "simulated");
  AudioPlayer song(out, VoiceKind::Music);
  song.SetClip(clip);
  song.Play();
  Frames(*out, 30);
  EXPECT_NEAR(song.time(), 0.5, 1e-3) << "the silent song keeps time";

  out->DeviceAdded();  // nothing plugged in yet: still silent
  EXPECT_FALSE(out->deviceOpen());
  available = true;
  // Taken while still silent, to compare with the clock after a device that starts at 1000 s has
  // taken over.
  const double clock = out->clock();
  out->DeviceAdded();
  ASSERT_TRUE(out->deviceOpen());
  EXPECT_STREQ(out->name(), "fake");
  // The attempts that found nothing are not counted.
  EXPECT_EQ(out->opens(), 1);
  EXPECT_NEAR(out->clock(), clock, 1e-3);
  EXPECT_TRUE(song.isPlaying());
  EXPECT_NEAR(song.time(), 0.5, 1e-3);
  Frames(*out, 15);
  EXPECT_NEAR(song.time(), 0.75, 1e-3);
}

TEST_F(DeviceAudio, LostMidSongEveryPlayerGoesOnWhereItWas) {
  auto out = Make();
  ASSERT_TRUE(out->deviceOpen());
  AudioPlayer song(out, VoiceKind::Music), held(out, VoiceKind::Effect),
      looped(out, VoiceKind::Effect), idle(out, VoiceKind::Effect);
  for (AudioPlayer* p : {&song, &held, &looped, &idle}) p->SetClip(clip);
  song.Play();
  held.Play();
  looped.SetLoop(true);
  // Starts 0.5 s before the end of the 6 s clip, so the loop wraps before the device is lost.
  looped.SetTime(5.5);
  looped.Play();
  out->SetMuted(true);
  Frames(*out, 60);
  // Paused after 60 frames, so it must stay at 1.0 s while the others play 6 frames more.
  held.Pause();
  Frames(*out, 6);
  const double clock = out->clock();

  // The flag goes up before the event, so the output finds the device really gone when
  // DeviceRemoved runs. The factory still has devices to give, and the replacement is opened
  // within that call.
  last->lost = true;
  out->DeviceRemoved();
  EXPECT_EQ(out->losses(), 1);
  ASSERT_TRUE(out->deviceOpen());
  EXPECT_EQ(out->opens(), 2);
  EXPECT_FALSE(last->lost) << "a new device";
  EXPECT_NEAR(out->clock(), clock, 1e-3);
  EXPECT_TRUE(out->muted());
  EXPECT_TRUE(last->muted()) << "the mute reaches the new device";

  EXPECT_TRUE(song.isPlaying());
  // 60 + 6 frames at 1/60 s make 1.1 s.
  EXPECT_NEAR(song.time(), 1.1, 1e-3);
  EXPECT_TRUE(held.isPaused());
  EXPECT_NEAR(held.time(), 1.0, 1e-3);
  EXPECT_TRUE(looped.isPlaying());
  // 5.5 + 1.1 = 6.6 s, less the 6 s clip, gives 0.6 s.
  EXPECT_NEAR(looped.time(), 0.6, 1e-3) << "looped past the end before the loss";
  EXPECT_FALSE(idle.isPlaying());
  EXPECT_DOUBLE_EQ(idle.time(), 0);

  Frames(*out, 30);
  EXPECT_NEAR(song.time(), 1.6, 1e-3);
  EXPECT_NEAR(held.time(), 1.0, 1e-3);
  // The paused state must survive the move in a usable form: the voice resumes at 1.0 s and
  // reaches 1.5 s after 30 frames.
  held.UnPause();
  Frames(*out, 30);
  EXPECT_NEAR(held.time(), 1.5, 1e-3);
}

TEST_F(DeviceAudio, LostWithNothingElseGoesSilentAndTriesAgain) {
  auto out = Make(/*retrySeconds=*/1);
  AudioPlayer song(out, VoiceKind::Music);
  song.SetClip(clip);
  song.Play();
  Frames(*out, 90);
  // Switched off before the loss, so the immediate reopen fails as well and the output falls back
  // to silence.
  available = false;
  last->lost = true;
  Frames(*out, 1);  // the output notices on its own, without an event
  EXPECT_EQ(out->losses(), 1);
  EXPECT_FALSE(out->deviceOpen());
  EXPECT_TRUE(song.isPlaying());
  Frames(*out, 60);  // a retry finds nothing
  EXPECT_FALSE(out->deviceOpen());
  available = true;
  // 70 frames are about 1.17 s, longer than the 1 s retry time, so at least one retry falls within
  // them.
  Frames(*out, 70);
  EXPECT_TRUE(out->deviceOpen());
  // 90 + 1 + 60 + 70 = 221 frames, about 3.68 s and still inside the 6 s clip.
  EXPECT_NEAR(song.time(), 221.0 / 60, 1e-3) << "every frame counted, silent or not";
}

TEST_F(DeviceAudio, ADeviceLostAsSoonAsItOpensIsNotOpenedEveryFrame) {
  auto out = Make(/*retrySeconds=*/1);
  AudioPlayer song(out, VoiceKind::Music);
  song.SetClip(clip);
  song.Play();
  Frames(*out, 90);
  last->lost = true;
  Frames(*out, 1);
  // Must hold before going on: `last` has to be the second device for the next line to fail the
  // right one.
  ASSERT_EQ(out->opens(), 2);
  last->lost = true;  // the new one fails at once too
  // 10 frames are 0.17 s, well short of the 1 s retry time, so no third open may happen yet.
  Frames(*out, 10);
  EXPECT_EQ(out->opens(), 2);
  EXPECT_FALSE(out->deviceOpen());
  Frames(*out, 60);
  EXPECT_EQ(out->opens(), 3) << "tried again after the retry time";
  EXPECT_TRUE(song.isPlaying());
}

TEST_F(DeviceAudio, ASlowOpenIsMadeUpOnARealTimeOutput) {
  auto out = Make();
  AudioPlayer song(out, VoiceKind::Music);
  song.SetClip(clip);
  song.Play();
  Frames(*out, 60);
  // Set after Make, so only the reopen is slow.
  slowOpen = 0.08;  // the line's clock runs on while the device opens
  const double clock = out->clock();
  last->lost = true;
  out->DeviceRemoved();
  ASSERT_EQ(out->opens(), 2);
  // No frames run after the loss, so anything beyond the 1.0 s already played comes from the time
  // the open took. The sleep lasts at least 0.08 s; the upper bound leaves room for a busy
  // machine.
  EXPECT_GE(song.time(), 1.08 - 1e-3);
  EXPECT_LT(song.time(), 1.3);
  EXPECT_NEAR(out->clock() - clock, song.time() - 1.0, 1e-3) << "the clock moved on as much";
}

}  // namespace
