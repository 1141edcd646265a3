// Keyframed clips, the state animator and the named-animation player.
#include <gtest/gtest.h>

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

// Two clips: "rise" lifts the object 0 -> 4 over 2 s; "blink" hides the child "Lid" from 0.5 s.
const char* kSet = R"({
  "clips": [
    {"name": "rise", "curves": [{"property": "localPosition", "keys": [[0, 0,0,0], [2, 0,4,0]]}]},
    {"name": "blink", "length": 1, "loop": true,
     "curves": [{"path": "Lid", "property": "active", "keys": [[0, 1], [0.5, 0]]}]}
  ],
  "layers": [
    {"states": [{"name": "Idle"}, {"name": "rise", "clip": "rise"},
                {"name": "fast", "clip": "rise", "speed": 2}]},
    {"states": [{"name": "blink", "clip": "blink"}]}
  ]})";

// Gives each test a fresh world with "Thing" and its child "Lid". The parent link matters: "blink"
// addresses its target by the path "Lid", taken from the object that carries the animating
// component.
class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    go = world.CreateObject("Thing");
    lid = world.CreateObject("Lid", &go->transform());
  }
  // Time advances before the world updates, so components see the new frame's time. With the
  // default step, ten frames make one second.
  void Step(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) {
      Time::Advance(dt);
      world.Update();
    }
  }
  float Y() const { return go->transform().localPosition().y; }

  World world;
  GameObject* go = nullptr;
  GameObject* lid = nullptr;
};

// "rise" climbs 2 units per second, so the expected height is 4 * normalizedTime + 2 * animator
// speed * state speed, held at the top key. From 0.4 that is 1.6 + 2 = 3.6; from 0.75 it would be
// 5 and stays at 4.
struct PlayCase {
  const char* state;
  float normalizedTime;
  float speed;    // the animator's
  float after1s;  // height after one second
};

std::ostream& operator<<(std::ostream& o, const PlayCase& c) {
  return o << c.state << " from " << c.normalizedTime << " at speed " << c.speed;
}

class AnimatorPlay : public AnimTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AnimatorPlay, PlaysTheStateFromTheNormalisedTimeAtItsSpeed) {
  auto* a = go->AddComponent<Animator>();
  a->controller = kSet;
  a->speed = GetParam().speed;
  ASSERT_TRUE(a->Play(GetParam().state, 0, GetParam().normalizedTime));
  // No frame has run yet: Play itself must write the pose, so starting at 0.4 shows height 1.6
  // immediately.
  EXPECT_NEAR(Y(), 4 * GetParam().normalizedTime, 1e-5) << "posed at once";
  Step(10);
  EXPECT_NEAR(Y(), GetParam().after1s, 1e-4);
  EXPECT_EQ(a->currentState(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(States, AnimatorPlay,
                         ::testing::Values(PlayCase{"rise", 0, 1, 2},
                                           PlayCase{"rise", 0.4f, 1, 3.6f},
                                           PlayCase{"rise", 0.4f, 0, 1.6f},  // frozen
                                           PlayCase{"fast", 0, 1, 4},
                                           PlayCase{"rise", 0.75f, 1, 4}));

TEST_F(AnimTest, LayersPlayTheirOwnStatesAndUnknownStatesAreRefused) {
  auto* a = go->AddComponent<Animator>();
  a->controller = kSet;
  ASSERT_TRUE(a->Play("rise"));
  ASSERT_TRUE(a->Play("blink", 1));
  Step(6);
  // Six frames reach 0.6 s: past the 0.5 s key that hides the lid, and 0.6 * 2 = 1.2 up the rise.
  // Both layers have run side by side.
  EXPECT_FALSE(lid->activeSelf());
  EXPECT_NEAR(Y(), 1.2f, 1e-4);
  EXPECT_FALSE(a->Play("blink", 0)) << "not a state of layer 0";
  EXPECT_EQ(a->currentState(0), "rise");
  ASSERT_TRUE(a->Play("Idle"));
  Step(5);
  EXPECT_NEAR(Y(), 1.2f, 1e-4) << "a state without a clip leaves the pose";
}

TEST_F(AnimTest, DefaultStateStartsWhenEnabled) {
  GameObject* other = world.CreateObject("Other");
  // The object stays inactive while the fields are filled in, so enabling comes after the default
  // state is known. No Play call is made.
  other->SetActive(false);
  auto* a = other->AddComponent<Animator>();
  a->controller = kSet;
  a->defaultState = "rise";
  other->SetActive(true);
  EXPECT_EQ(a->currentState(), "rise");
}

TEST_F(AnimTest, BrokenDataIsOneLogLineAndNoAnimation) {
  auto* a = go->AddComponent<Animator>();
  a->controller =
      R"({"clips": [{"name": "x", "curves": [{"property": "colour", "keys": [[0, 1]]}]}]})";
  EXPECT_FALSE(a->Play("x"));
  EXPECT_EQ(a->set(), nullptr);
  bool logged = false;
  // The log line is found by the JSON path of the faulty value, which pins the message to the
  // exact curve and not just to a failed load.
  for (const auto& l : log::Recent())
    if (l.find("/clips/0/curves/0/property") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
  // Replacing the controller after a failed load must be refused in the same way, here with a
  // string that is not JSON text.
  a->controller = "Anim/NoSuchController";
  EXPECT_FALSE(a->Play("x"));
}

TEST_F(AnimTest, PlayerRunsNamedAnimationsOnTracksAndQueues) {
  auto* p = go->AddComponent<AnimationPlayer>();
  p->clips = kSet;
  std::vector<std::string> done;
  p->onComplete = [&](int track, const std::string& name) {
    done.push_back(std::to_string(track) + name);
  };
  ASSERT_TRUE(p->SetAnimation(0, "rise", false));
  // The delay counts from the end of "rise": it ends at 2 s, so "blink" starts at 2.5 s. After 26
  // frames, or 2.6 s, its track time is 0.1.
  ASSERT_TRUE(p->AddAnimation(0, "blink", true, 0.5f));
  ASSERT_TRUE(p->SetAnimation(1, "blink", true));
  EXPECT_FALSE(p->SetAnimation(2, "nothing", true));
  Step(20);
  EXPECT_NEAR(Y(), 4, 1e-5);
  // Track 1 has looped "blink" for two seconds by now, yet only the finished "rise" is reported:
  // laps of a looping animation do not call onComplete.
  EXPECT_EQ(done, std::vector<std::string>{"0rise"});
  EXPECT_EQ(p->current(0), "rise") << "waiting out the delay";
  Step(6);
  EXPECT_EQ(p->current(0), "blink");
  EXPECT_NEAR(p->trackTime(0), 0.1f, 1e-4);
  p->ClearTrack(1);
  EXPECT_EQ(p->current(1), "");
}

TEST_F(AnimTest, LoopingAnimationsWrapAndTimeScaleApplies) {
  auto* p = go->AddComponent<AnimationPlayer>();
  p->clips = kSet;
  p->timeScale = 0.5f;
  ASSERT_TRUE(p->SetAnimation(0, "rise", true));
  Step(50);  // 5 s at half speed: 2.5 s into a 2 s loop
  // Half a second into the second lap, at 2 units per second, gives a height of 1. Without
  // wrapping it would rest at 4.
  EXPECT_NEAR(Y(), 1.0f, 1e-4);
}

}  // namespace
}  // namespace eng
