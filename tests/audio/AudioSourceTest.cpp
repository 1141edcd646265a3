// The AudioSource component on scene objects, and sound resources by name.
#include <gtest/gtest.h>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SimulatedAudioBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "tests/audio/AudioFixtures.h"

using namespace eng;

namespace {

// Each test runs against a fresh simulated backend installed in AudioSystem and a scratch
// directory holding a one-second tap.wav, which the resolver finds by resource name. Backend and
// resolver are set through static calls, so TearDown has to undo both or they would carry over
// into later tests.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioSystem::SetBackend(backend);
    root = testaudio::ScratchDir("source");
    std::filesystem::create_directories(root / "Audios/Effs");
    testaudio::WriteSineWav(root / "Audios/Effs/tap.wav", 1.0);
    // The first root is never created here, so a successful lookup has to fall through to the
    // second.
    AudioClip::SetResourceResolver(AudioClip::RootsResolver({root / "missing", root}));
  }
  void TearDown() override {
    AudioClip::SetResourceResolver(nullptr);
    AudioSystem::Shutdown();
  }

  std::shared_ptr<SimulatedAudioBackend> backend = std::make_shared<SimulatedAudioBackend>();
  std::filesystem::path root;
  World world;
};

TEST_F(AudioSourceTest, ResourcesByNameAreShared) {
  auto a = AudioClip::LoadResource("Audios/Effs/tap");
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->length(), 1.0, 1e-3);
  EXPECT_EQ(AudioClip::LoadResource("Audios/Effs/tap"), a);
  // An absent name, a path climbing out of the root and an absolute path must each give null and
  // exactly one log line; clearing the log on every pass keeps the count at 1.
  for (const char* bad : {"Audios/Effs/none", "../source/Audios/Effs/tap", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    log::ClearRecent();
    EXPECT_EQ(AudioClip::LoadResource(bad), nullptr);
    EXPECT_EQ(log::Recent().size(), 1u);
  }
}

TEST_F(AudioSourceTest, FollowsItsObjectsLifecycle) {
  // Must come before the registry is asked to create "AudioSource" by name.
  RegisterAudioComponents();
  GameObject* go = world.CreateObject("speaker");
  auto* src =
      static_cast<AudioSource*>(go->AddComponent(ComponentRegistry::Get().Create("AudioSource")));
  ASSERT_NE(src, nullptr);
  src->SetClip(AudioClip::LoadResource("Audios/Effs/tap"));
  src->SetPlayOnAwake(true);
  src->SetLoop(true);
  src->Play();
  backend->Update(0.25);
  EXPECT_NEAR(src->time(), 0.25, 1e-9);

  go->SetActive(false);  // disabled sources fall silent
  EXPECT_FALSE(src->isPlaying());
  go->SetActive(true);  // and play on enable when asked to
  EXPECT_TRUE(src->isPlaying());
  // Enabling starts over from 0 and does not resume at 0.25.
  EXPECT_DOUBLE_EQ(src->time(), 0);
  // 1.5 s from 0 in a 1.0 s clip wraps once, leaving 0.5.
  backend->Update(1.5);
  EXPECT_NEAR(src->time(), 0.5, 1e-9) << "looping";

  Destroy(go);
  world.FlushDestroys();
  backend->Update(0.1);  // nothing left to advance; must not touch the gone source
}

}  // namespace
