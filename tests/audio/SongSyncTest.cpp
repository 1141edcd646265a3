// A 30 s level song on the real mixer (SDL's dummy driver) through the audio manager, against
// a line clock driven by the wall clock, with the line's rule: move the song when it is 0.1 s
// or more away from the clock. Halfway, a death and a revive as a run has them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/World.h"
#include "game/audio/AudioManager.h"
#include "tests/audio/AudioFixtures.h"

using Clock = std::chrono::steady_clock;

TEST(SongSync, RealMixerFollowsTheLineClockOver30Seconds) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // also when run by hand
  std::string error;
  auto backend = eng::SdlAudioBackend::Open({}, &error);
  ASSERT_NE(backend, nullptr) << error;
  eng::AudioSystem::SetBackend(backend);
  const auto dir = testaudio::ScratchDir("sync");
  ASSERT_TRUE(testaudio::WriteSineOgg(dir / "level.ogg", 31));
  auto clip = eng::AudioClip::Load(dir / "level.ogg");
  ASSERT_NE(clip, nullptr);

  eng::World world;
  vireon::AudioManager& audio = *vireon::AudioManager::Instance();
  audio.LoadMusic(clip, true);  // the level scene loads its song; music is off
  audio.PlayMusic(false);       // the tap that starts the run
  auto start = Clock::now();
  double clockAtStart = 0;
  bool revived = false;
  int corrections = 0;
  double worst = 0;
  int nextCheck = 5;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    backend->Update(1.0 / 60);
    double lineClock = clockAtStart + std::chrono::duration<double>(Clock::now() - start).count();
    if (!revived && lineClock >= 12) {
      // Death stops the song; the revive puts the clock at a checkpoint's time + 0.15 s and
      // the song there; the next tap plays the song from its start, and the line's rule pulls
      // it to the clock on the following frame.
      revived = true;
      audio.StopMusic();
      clockAtStart = 17.15;
      audio.SetMusicTime(float(clockAtStart));
      audio.PlayMusic(false);
      start = Clock::now();
      --corrections;  // the one pull after the restart is expected
      continue;
    }
    if (lineClock >= 30) break;
    const double drift = lineClock - audio.GetMusicTime();
    if (std::abs(drift) >= 0.1) {
      audio.SetMusicTime(float(lineClock));
      ++corrections;
      EXPECT_LT(std::abs(lineClock - audio.GetMusicTime()), 0.05) << "the seek lands";
    } else {
      worst = std::max(worst, std::abs(drift));
    }
    if (lineClock >= nextCheck) {
      SCOPED_TRACE(nextCheck);
      EXPECT_TRUE(audio.BGM->isPlaying());
      EXPECT_LT(std::abs(lineClock - audio.GetMusicTime()), 0.1);
      nextCheck += 5;
    }
  }
  EXPECT_EQ(nextCheck, 30);
  // The mixer keeps time by itself: on an idle machine the line never pulls it back (worst
  // drift about 0.05 s); a starved audio thread may lag a few times. A mixer whose position
  // stalls or runs at the wrong rate would need a pull every few frames.
  EXPECT_GE(corrections, 0);
  EXPECT_LE(corrections, 10) << "worst drift " << worst << " s";
  RecordProperty("worst_drift_ms", int(worst * 1000));
  RecordProperty("corrections", corrections);
  eng::AudioSystem::Shutdown();
}
