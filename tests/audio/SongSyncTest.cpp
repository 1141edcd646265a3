// A 30 s level song on the real mixer (dummy driver) against a line clock driven by the wall
// clock, with the line's rule: move the song when it is 0.1 s or more away from the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/SdlAudioBackend.h"
#include "tests/audio/AudioFixtures.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

TEST(SongSync, RealMixerFollowsTheLineClockOver30Seconds) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // also when run by hand
  std::string error;
  auto backend = SdlAudioBackend::Open({}, &error);
  ASSERT_NE(backend, nullptr) << error;
  const auto dir = testaudio::ScratchDir("sync");
  ASSERT_TRUE(testaudio::WriteSineOgg(dir / "level.ogg", 31));
  auto clip = AudioClip::Load(dir / "level.ogg");
  ASSERT_NE(clip, nullptr);

  AudioPlayer song(backend, VoiceKind::Music);
  song.SetClip(clip);
  song.SetTime(0);
  song.Play();
  const auto start = Clock::now();
  double offset = 0;  // the revive below moves the line clock ahead
  bool revived = false;
  int corrections = 0;
  double worst = 0;
  int nextCheck = 5;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    backend->Update(1.0 / 60);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!revived && wall >= 12) {
      // As a revive does: the clock jumps to a checkpoint's time + 0.15 s and the song follows.
      offset = 5.15;
      revived = true;
      song.SetTime(wall + offset);
    }
    const double lineClock = wall + offset;
    if (lineClock >= 30) break;
    const double drift = lineClock - song.time();
    worst = std::max(worst, std::abs(drift));
    if (std::abs(drift) >= 0.1) {
      song.SetTime(lineClock);
      ++corrections;
      EXPECT_LT(std::abs(lineClock - song.time()), 0.05) << "the seek lands where asked";
    }
    if (lineClock >= nextCheck) {
      SCOPED_TRACE(nextCheck);
      EXPECT_TRUE(song.isPlaying());
      EXPECT_LT(std::abs(lineClock - song.time()), 0.1);
      nextCheck += 5;
    }
  }
  EXPECT_EQ(nextCheck, 30);
  // The mixer keeps time by itself: on an idle machine the line never pulls it back (worst
  // drift about 0.05 s); a starved audio thread may lag a few times. A mixer whose position
  // stalls or runs at the wrong rate would need a correction every few frames.
  EXPECT_LE(corrections, 10) << "worst drift " << worst << " s";
  RecordProperty("worst_drift_ms", int(worst * 1000));
}
