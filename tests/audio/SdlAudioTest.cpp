// The SDL_mixer backend on SDL's dummy driver (set for every test): no sound, but the mixer
// runs in real time, so positions are checked against the wall clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SdlAudioBackend.h"
#include "tests/audio/AudioFixtures.h"

using namespace eng;
using namespace std::chrono_literals;

namespace {

class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // also when run by hand
    std::string error;
    backend = SdlAudioBackend::Open({}, &error);
    ASSERT_NE(backend, nullptr) << error;
    dir = testaudio::ScratchDir("sdl");
  }
  // Waits on the wall clock while the frame loop keeps calling Update.
  void Run(std::chrono::milliseconds ms) {
    const auto end = std::chrono::steady_clock::now() + ms;
    while (std::chrono::steady_clock::now() < end) {
      backend->Update(0.01);
      std::this_thread::sleep_for(10ms);
    }
  }
  std::shared_ptr<AudioClip> Ogg(const char* name, double seconds) {
    EXPECT_TRUE(testaudio::WriteSineOgg(dir / name, seconds));
    return AudioClip::Load(dir / name);
  }

  std::shared_ptr<SdlAudioBackend> backend;
  testaudio::fs::path dir;
};

TEST_F(SdlAudio, SongStreamsWithPositionGetAndSet) {
  AudioPlayer song(backend, VoiceKind::Music);
  song.SetClip(Ogg("song.ogg", 5));
  song.Play();
  ASSERT_TRUE(song.isPlaying());
  Run(500ms);
  EXPECT_NEAR(song.time(), 0.5, 0.1);

  song.SetTime(3.0);
  EXPECT_NEAR(song.time(), 3.0, 0.05);
  song.Pause();
  const double held = song.time();
  Run(300ms);
  EXPECT_FALSE(song.isPlaying());
  EXPECT_NEAR(song.time(), held, 0.03);
  song.UnPause();
  Run(300ms);
  EXPECT_NEAR(song.time(), held + 0.3, 0.1);

  song.Stop();
  EXPECT_FALSE(song.isPlaying());
  EXPECT_DOUBLE_EQ(song.time(), 0);
}

TEST_F(SdlAudio, SongLoopsOrEnds) {
  const auto clip = Ogg("short.ogg", 0.5);
  AudioPlayer song(backend, VoiceKind::Music);
  song.SetClip(clip);
  song.SetLoop(true);
  song.Play();
  Run(700ms);
  EXPECT_TRUE(song.isPlaying());
  EXPECT_NEAR(song.time(), 0.2, 0.1);

  song.SetLoop(false);
  Run(600ms);
  EXPECT_FALSE(song.isPlaying());
}

TEST_F(SdlAudio, EffectsPlayOnChannels) {
  testaudio::WriteSineWav(dir / "tap.wav", 0.3);
  const auto clip = AudioClip::Load(dir / "tap.wav");
  AudioPlayer a(backend, VoiceKind::Effect), b(backend, VoiceKind::Effect);
  a.SetClip(clip);
  b.SetClip(clip);
  a.Play();
  b.Play();
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(b.isPlaying());
  Run(150ms);
  EXPECT_NEAR(a.time(), 0.15, 0.08);
  Run(350ms);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());

  // Looped from an offset: the tail plays once, then the whole clip loops.
  b.SetLoop(true);
  b.SetTime(0.2);
  b.Play();
  Run(250ms);  // 0.1 s of tail, then 0.15 s into the second pass
  EXPECT_TRUE(b.isPlaying());
  EXPECT_NEAR(b.time(), 0.15, 0.08);
  b.Stop();
  EXPECT_FALSE(b.isPlaying());
}

TEST_F(SdlAudio, OneDeviceAtATime) {
  std::string error;
  EXPECT_EQ(SdlAudioBackend::Open({}, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
