/*
 * Checks when coroutines resume and what ends them, with components that record each step they
 * reach. The fixture drives the engine loop by hand: clock first, then updates, coroutine steps,
 * late updates and deletions. The clock is global, so it is reset before each test.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace {

struct Stepper : eng::Component {
  ENG_COMPONENT(Stepper)
  std::vector<std::pair<int, double>> marks;  // (step, time)
  eng::Coroutine Run() {
    marks.emplace_back(0, eng::Time::time);
    co_await eng::WaitSeconds{0.5f};
    marks.emplace_back(1, eng::Time::time);
    co_await eng::NextFrame{};
    marks.emplace_back(2, eng::Time::time);
    co_await eng::WaitSeconds{1.0f};
    marks.emplace_back(3, eng::Time::time);
  }
};

struct Waiter : eng::Component {
  ENG_COMPONENT(Waiter)
  bool scaled = false, real = false;
  eng::Coroutine A() {
    co_await eng::WaitSeconds{0.3f};
    scaled = true;
  }
  eng::Coroutine B() {
    co_await eng::WaitSecondsRealtime{0.3f};
    real = true;
  }
};

class Sequences : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  void Frame(double dt = 0.1) {
    eng::Time::Advance(dt);
    world.Update();
    world.StepCoroutines();
    world.LateUpdate();
    world.FlushDestroys();
  }
  eng::World world;
};

}  // namespace

TEST_F(Sequences, WaitsSecondsAndFrames) {
  auto* s = world.CreateObject("s")->AddComponent<Stepper>();
  s->StartCoroutine(s->Run());
  ASSERT_EQ(s->marks.size(), 1u);  // runs to its first wait at once
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(s->marks.size(), 4u);
  // Frames last 0.1 s: the first wait ends on frame five (0.5), the next-frame wait on frame six
  // (0.6), the one-second wait ten frames later (1.6).
  EXPECT_NEAR(s->marks[1].second, 0.5, 1e-6);
  EXPECT_NEAR(s->marks[2].second, 0.6, 1e-6);
  EXPECT_NEAR(s->marks[3].second, 1.6, 1e-6);
  EXPECT_EQ(world.coroutineCount(), 0u);
}

TEST_F(Sequences, StopWithOwnerDisabledOrDestroyed) {
  for (const char* how : {"deactivate", "disable", "destroy", "stopall"}) {
    SCOPED_TRACE(how);
    auto* go = world.CreateObject("s");
    auto* s = go->AddComponent<Stepper>();
    s->StartCoroutine(s->Run());
    Frame();
    std::string h = how;
    if (h == "deactivate") go->SetActive(false);
    if (h == "disable") s->SetEnabled(false);
    if (h == "destroy") eng::Destroy(go);
    if (h == "stopall") s->StopAllCoroutines();
    auto marks = s->marks;
    for (int i = 0; i < 30; ++i) Frame();
    // After "destroy" the frames above have deleted the component, so `s` must not be read; the
    // coroutine count covers that case.
    if (h != "destroy") {
      EXPECT_EQ(s->marks, marks);
      world.DestroyImmediate(go);
    }
    EXPECT_EQ(world.coroutineCount(), 0u);
  }
}

TEST_F(Sequences, ScaledWaitIgnoresPausedTimeRealtimeDoesNot) {
  auto* w = world.CreateObject("w")->AddComponent<Waiter>();
  w->StartCoroutine(w->A());
  w->StartCoroutine(w->B());
  // Five frames at scale 0 add 0.5 s of real time and no scaled time, so only the realtime wait of
  // 0.3 s ends.
  eng::Time::timeScale = 0;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(w->scaled);
  EXPECT_TRUE(w->real);
  eng::Time::timeScale = 1;
}
