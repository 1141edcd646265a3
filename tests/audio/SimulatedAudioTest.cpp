// The headless backend: positions move only with the frame clock.
#include <gtest/gtest.h>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/io/Log.h"
#include "tests/audio/AudioFixtures.h"

using namespace eng;

namespace {

class SimulatedAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto dir = testaudio::ScratchDir("sim");
    testaudio::WriteSineWav(dir / "song.wav", 1.5);
    clip = AudioClip::Load(dir / "song.wav");
    ASSERT_NE(clip, nullptr);
  }
  // Frames of 1/60 s, as the headless driver steps.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) backend->Update(1.0 / 60);
  }

  std::shared_ptr<SimulatedAudioBackend> backend = std::make_shared<SimulatedAudioBackend>();
  std::shared_ptr<AudioClip> clip;
};

TEST_F(SimulatedAudio, PositionFollowsFrameTime) {
  AudioPlayer p(backend, VoiceKind::Music);
  p.SetClip(clip);
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  EXPECT_DOUBLE_EQ(p.time(), 0);
  Frames(30);
  EXPECT_NEAR(p.time(), 0.5, 1e-9);

  p.Pause();
  Frames(30);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isPaused());
  EXPECT_NEAR(p.time(), 0.5, 1e-9);
  p.UnPause();
  Frames(15);
  EXPECT_NEAR(p.time(), 0.75, 1e-9);
}

TEST_F(SimulatedAudio, StopsAtTheEndUnlessLooping) {
  AudioPlayer once(backend, VoiceKind::Effect);
  AudioPlayer looped(backend, VoiceKind::Effect);
  once.SetClip(clip);
  looped.SetClip(clip);
  looped.SetLoop(true);
  once.Play();
  looped.Play();
  Frames(89);  // 1.4833 s: both still inside the clip
  EXPECT_TRUE(once.isPlaying());
  Frames(31);  // 2.0 s
  EXPECT_FALSE(once.isPlaying());
  EXPECT_DOUBLE_EQ(once.time(), 0);
  EXPECT_TRUE(looped.isPlaying());
  EXPECT_NEAR(looped.time(), 0.5, 1e-9);
  // Turning the loop off lets the current pass finish, then the clip stops.
  looped.SetLoop(false);
  Frames(61);
  EXPECT_FALSE(looped.isPlaying());
}

TEST_F(SimulatedAudio, SetTimeWhilePlayingAndBeforePlay) {
  AudioPlayer p(backend, VoiceKind::Music);
  p.SetClip(clip);
  p.SetTime(1.0);  // stopped: the next Play starts here
  EXPECT_DOUBLE_EQ(p.time(), 1.0);
  p.Play();
  Frames(6);
  EXPECT_NEAR(p.time(), 1.1, 1e-9);
  p.SetTime(0.25);
  EXPECT_DOUBLE_EQ(p.time(), 0.25);
  p.SetTime(99);  // past the end: held just inside the clip
  EXPECT_LT(p.time(), clip->length());
  EXPECT_TRUE(p.isPlaying());
  p.SetTime(-3);
  EXPECT_DOUBLE_EQ(p.time(), 0);
  // Play while playing starts over; Stop rewinds and forgets a pending start.
  Frames(12);
  p.Play();
  EXPECT_DOUBLE_EQ(p.time(), 0);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_DOUBLE_EQ(p.time(), 0);
}

TEST_F(SimulatedAudio, OneSongStreamManyEffects) {
  AudioPlayer song(backend, VoiceKind::Music), preview(backend, VoiceKind::Music);
  AudioPlayer fx1(backend, VoiceKind::Effect), fx2(backend, VoiceKind::Effect);
  for (auto* p : {&song, &preview, &fx1, &fx2}) {
    p->SetClip(clip);
    p->Play();
  }
  EXPECT_FALSE(song.isPlaying()) << "the preview took over the song stream";
  EXPECT_TRUE(preview.isPlaying());
  EXPECT_TRUE(fx1.isPlaying());
  EXPECT_TRUE(fx2.isPlaying());
}

TEST(AudioSystem, HeadlessIsSimulatedAndNoDeviceFallsBackWithOneLine) {
  EXPECT_TRUE(AudioSystem::Start({.headless = true})->simulated());

  const char* old = getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  log::ClearRecent();
  auto backend = AudioSystem::Start({.headless = false});
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(backend->simulated());
  ASSERT_EQ(log::Recent().size(), 1u);
  EXPECT_NE(log::Recent()[0].find("simulated"), std::string::npos);
  // The fallback still plays (by the frame clock).
  AudioPlayer p;
  p.SetClip(AudioClip::Load([] {
    const auto dir = testaudio::ScratchDir("fallback");
    testaudio::WriteSineWav(dir / "a.wav", 1.0);
    return dir / "a.wav";
  }()));
  p.Play();
  AudioSystem::Update(0.5);
  EXPECT_NEAR(p.time(), 0.5, 1e-9);
  AudioSystem::Shutdown();
}

}  // namespace
