// The game's audio manager on the simulated backend: switches, song, effects, previews.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundName.h"
#include "tests/audio/AudioFixtures.h"

using vireon::AudioManager;
using vireon::SoundName;

namespace {

// Gives each test a simulated backend, a small resource folder and a new world. Time passes only
// when a test calls Frames, so playback positions can be predicted to the frame.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_shared<eng::SimulatedAudioBackend>();
    eng::AudioSystem::SetBackend(backend);
    root = testaudio::ScratchDir("manager");
    std::filesystem::create_directories(root / "Audios/Effs");
    std::filesystem::create_directories(root / "Audios/Audition");
    testaudio::WriteSineWav(root / "Audios/Effs/tap.wav", 0.5);
    testaudio::WriteSineWav(root / "Audios/Effs/star.wav", 0.5);
    testaudio::WriteSineWav(root / "Audios/Audition/Minuet.wav", 2.0);
    testaudio::WriteSineWav(root / "Audios/Audition/Spring.wav", 2.0);
    testaudio::WriteSineWav(root / "song.wav", 10.0);
    // The song is loaded straight from its path; effects and previews are found by name through
    // the resolver set next.
    song = eng::AudioClip::Load(root / "song.wav");
    eng::AudioClip::SetResourceResolver(eng::AudioClip::RootsResolver({root}));
    world = std::make_unique<eng::World>();
  }
  // The world goes first, so the sources living on its objects are gone before the audio system
  // shuts down.
  void TearDown() override {
    world.reset();
    // One test installs a reader that refers to its own local variable; left in place, it would
    // dangle in the next test.
    AudioManager::SetMusicSettingReader(nullptr);
    eng::AudioClip::SetResourceResolver(nullptr);
    eng::AudioSystem::Shutdown();
  }
  static AudioManager& m() { return *AudioManager::Instance(); }
  // Runs `n` frames of 1/60 s: the backend's clock first, then the world's phases. FlushDestroys
  // comes last and is what finally removes replaced sources. Tweens are not advanced here.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      backend->Update(1.0 / 60);
      world->Update();
      world->StepCoroutines();
      world->LateUpdate();
      world->FlushDestroys();
    }
  }

  std::shared_ptr<eng::SimulatedAudioBackend> backend;
  std::filesystem::path root;
  std::shared_ptr<eng::AudioClip> song;
  std::unique_ptr<eng::World> world;
};

TEST_F(AudioManagerTest, LivesOnItsOwnKeptObjectWithTheListener) {
  AudioManager* a = AudioManager::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, AudioManager::Instance());
  EXPECT_EQ(a->gameObject()->name(), "AudioManager");
  EXPECT_EQ(a->gameObject()->sceneId(), eng::World::kKeptSceneId);
  EXPECT_NE(a->GetComponent<eng::AudioListener>(), nullptr);
  EXPECT_FALSE(a->turnBGM);
  EXPECT_FALSE(a->turnSound);
}

TEST_F(AudioManagerTest, EffectsFollowTheirSwitchAndRestart) {
  m().PlaySound(SoundName::btn);
  EXPECT_TRUE(m().audioDict.empty()) << "effects off: no source made";

  m().turnSound = true;
  m().PlaySound(SoundName::btn);
  m().PlaySound(SoundName::typeTwo);
  // One source is kept per effect name, so two different effects make two entries, and pressing
  // one again reuses its entry.
  ASSERT_EQ(m().audioDict.size(), 2u);
  auto& tap = *m().audioDict.at("tap");
  EXPECT_TRUE(tap.isPlaying());
  EXPECT_FALSE(tap.loop());
  // 12 frames of 1/60 s are 0.2 s, well inside the 0.5 s effect.
  Frames(12);
  EXPECT_NEAR(tap.time(), 0.2, 1e-6);
  m().PlaySound("tap", true, false);
  EXPECT_DOUBLE_EQ(tap.time(), 0) << "a second press starts it over";
  EXPECT_TRUE(tap.isPlaying());
  // 40 frames are about 0.67 s, more than the 0.5 s clip lasts, so a looping source would still be
  // playing.
  Frames(40);
  EXPECT_FALSE(tap.isPlaying()) << "effects do not loop";

  m().turnSound = false;
  m().PlaySound("tap");
  EXPECT_FALSE(tap.isPlaying());
}

TEST_F(AudioManagerTest, MissingEffectIsLoggedOnceAndStaysSilent) {
  m().turnSound = true;
  eng::log::ClearRecent();
  m().PlaySound("no_such_effect");
  m().PlaySound("no_such_effect");
  // Two requests, one line: the failure is remembered. The entry exists even without a clip, which
  // is why at() below does not throw.
  EXPECT_EQ(eng::log::Recent().size(), 1u);
  EXPECT_FALSE(m().audioDict.at("no_such_effect")->isPlaying());
}

TEST_F(AudioManagerTest, SongFollowsTheMusicSwitchOnlyWhenLoaded) {
  EXPECT_EQ(m().GetMusicTime(), 0.f) << "no song yet";
  m().SetMusicTime(3);  // no song: nothing happens
  m().StopMusic();
  m().PauseMusic();

  m().LoadMusic(song, true);  // music off: the song waits silently
  ASSERT_TRUE(m().BGM);
  EXPECT_FALSE(m().BGM->isPlaying());
  EXPECT_TRUE(m().BGM->loop());

  m().PlayMusic(false);  // the start of a run plays whatever the switch says
  EXPECT_TRUE(m().BGM->isPlaying());
  EXPECT_FALSE(m().BGM->loop());
  Frames(60);
  EXPECT_NEAR(m().GetMusicTime(), 1.0f, 1e-4);
  m().SetMusicTime(5.5f);
  // 30 frames add 0.5 s to the 5.5 s set above, giving 6.0.
  Frames(30);
  EXPECT_NEAR(m().GetMusicTime(), 6.0f, 1e-4);
  m().PlayMusic(false);
  EXPECT_EQ(m().GetMusicTime(), 0.f) << "PlayMusic starts from the beginning";

  m().PauseMusic();
  EXPECT_FALSE(m().BGM->isPlaying());
  m().StopMusic();
  EXPECT_EQ(m().GetMusicTime(), 0.f);

  m().turnBGM = true;
  // Kept only to compare addresses; the source it points to is removed during the next frame.
  eng::AudioSource* first = m().BGM.get();
  m().LoadMusic(song, true);  // music on: the song loops behind the menu
  EXPECT_TRUE(m().BGM->isPlaying());
  EXPECT_NE(m().BGM.get(), first);
  // Replaced sources leave at the end of a frame, so one has to pass before they are counted.
  Frames(1);
  EXPECT_EQ(m().gameObject()->GetComponents<eng::AudioSource>().size(), 1u)
      << "the old song source is gone";
  // With the frame above this makes 660, or 11 s. The song lasts 10 s and loops, so its position
  // is 1 s again.
  Frames(659);
  EXPECT_NEAR(m().GetMusicTime(), 1.0f, 1e-3);
}

// AuditionPlayingID remembers the chosen preview even while it is silenced. That is how
// ResumAudition brings Spring back after StopMusic, and why a request refused during the song must
// leave the ID alone.
TEST_F(AudioManagerTest, PreviewsYieldToTheSong) {
  m().turnBGM = true;
  m().PlayAudition("Minuet");
  ASSERT_EQ(m().Audition.count("Minuet"), 1u);
  auto& minuet = *m().Audition.at("Minuet");
  EXPECT_TRUE(minuet.isPlaying());
  EXPECT_TRUE(minuet.loop());

  m().PlayAudition("Spring");
  EXPECT_FALSE(minuet.isPlaying());
  EXPECT_TRUE(m().Audition.at("Spring")->isPlaying());
  EXPECT_EQ(m().AuditionPlayingID, "Spring");

  m().LoadMusic(song, true);  // loading a level silences the preview
  EXPECT_FALSE(m().Audition.at("Spring")->isPlaying());
  EXPECT_TRUE(m().BGM->isPlaying());
  m().PlayAudition("Minuet");  // the level song has priority: nothing changes
  EXPECT_EQ(m().AuditionPlayingID, "Spring");
  EXPECT_FALSE(minuet.isPlaying());
  m().ResumAudition();
  EXPECT_FALSE(m().Audition.at("Spring")->isPlaying());

  m().StopMusic();
  m().ResumAudition();
  EXPECT_TRUE(m().Audition.at("Spring")->isPlaying());
  m().StopAudition();
  EXPECT_FALSE(m().Audition.at("Spring")->isPlaying());
}

TEST_F(AudioManagerTest, PreviewsReadTheSavedMusicSetting) {
  bool openBGM = false;
  // The reader captures the variable by reference, so changing openBGM later in the test acts like
  // changing the saved setting.
  AudioManager::SetMusicSettingReader([&] { return openBGM; });
  m().turnBGM = true;  // the saved setting decides, not the switch
  m().PlayAudition("Minuet");
  // The preview is selected although nothing is heard; only the playing depends on the setting.
  EXPECT_EQ(m().AuditionPlayingID, "Minuet");
  EXPECT_FALSE(m().Audition.at("Minuet")->isPlaying());
  openBGM = true;
  m().PlayAudition("Minuet");
  EXPECT_TRUE(m().Audition.at("Minuet")->isPlaying());
}

}  // namespace

namespace {

// A death fades the song out (it keeps running meanwhile) and then stops it; the next run's
// start, or a stop, ends a fade at once at full volume.
TEST_F(AudioManagerTest, FadeOutMusicDiesAwayThenStopsAndPlayMusicRestoresTheVolume) {
  // The default tween manager is shared, so fades left by earlier code are removed before this one
  // is timed.
  auto& tweens = eng::TweenManager::Default();
  tweens.KillAll();
  m().turnBGM = true;
  m().LoadMusicNow(song, true);
  m().PlayMusic(false);
  ASSERT_TRUE(m().BGM->isPlaying());
  m().FadeOutMusic(0.6f);
  // Half of the 0.6 s fade, hence a volume near 0.5. The test drives the tweens by hand, and the
  // audio clock stands still.
  tweens.Update(0.3f, 0.3f);
  EXPECT_NEAR(m().BGM->volume(), 0.5f, 0.05f);
  EXPECT_TRUE(m().BGM->isPlaying()) << "still heard while it fades";
  // 0.3 + 0.31 = 0.61 s, just past the end of the fade, where the stop and the return to full
  // volume happen.
  tweens.Update(0.31f, 0.31f);
  EXPECT_FALSE(m().BGM->isPlaying());
  EXPECT_FLOAT_EQ(m().BGM->volume(), 1.0f) << "ready for the next run";

  // Both ways of interrupting a fade halfway; the flag is also the expected playing state
  // afterwards.
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "PlayMusic" : "StopMusic");
    m().PlayMusic(false);
    m().FadeOutMusic(0.6f);
    tweens.Update(0.3f, 0.3f);
    if (restart)
      m().PlayMusic(false);
    else
      m().StopMusic();
    EXPECT_FLOAT_EQ(m().BGM->volume(), 1.0f);
    EXPECT_EQ(m().BGM->isPlaying(), restart);
    // Together with the first 0.3 s this is 0.8 s, beyond the old fade's end at 0.6 s. A fade
    // still alive would have stopped the restarted song by now.
    tweens.Update(0.5f, 0.5f);
    EXPECT_EQ(m().BGM->isPlaying(), restart) << "the old fade no longer stops it";
  }
}

}  // namespace
