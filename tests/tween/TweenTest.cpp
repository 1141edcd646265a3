/*
 * Each test starts one or more tweens, advances time with Run or Update in set steps, then
 * compares the driven variable, the callback counters and the state of the handle with values
 * worked out by hand. The tweens read and write locals through getter and setter lambdas that
 * capture by reference, so those locals must outlive the steps. Where a test only needs a tween to
 * be over, it runs eleven steps of 0.1 s for a one-second tween, because ten may sum to just under
 * the duration.
 */
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "TweenFixture.h"

namespace {

using eng::Ease;
using eng::LoopType;

// Half time gives 1 - (1 - 0.5)² = 0.75 of the way. The end is compared with EXPECT_EQ, so the
// last step has to write the end value itself and not an eased result that is merely close.
TEST_F(TweenFixture, FloatTweenFollowsDefaultOutQuadAndLandsExactly) {
  int completed = 0;
  auto t = ToX(10.0f, 1.0f).OnComplete([&] { ++completed; });
  Run(5);
  EXPECT_NEAR(x, 10.0f * 0.75f, 1e-4f);  // out-quad at half time
  EXPECT_TRUE(t.IsPlaying());
  Run(6);  // one extra step: ten steps of 0.1 s may fall a hair short of 1 s
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  Run(3);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.Count(), 0);
}

// At 0.5 s the start is read as 4, and five linear steps later x is 4 + 6 * 0.5 = 7. A start
// captured at creation would give 5.
TEST_F(TweenFixture, StartValueIsReadWhenTheDelayEnds) {
  ToX(10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Run(3);  // still waiting; the value moves meanwhile
  EXPECT_EQ(x, 0.0f);
  x = 4.0f;
  Run(2);  // delay over at 0.5 s
  Run(5);  // half way from 4 to 10
  EXPECT_NEAR(x, 7.0f, 1e-4f);
}

TEST_F(TweenFixture, KillWithoutCompletingLeavesTheValue) {
  int completed = 0, killed = 0;
  auto t = ToX(10.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  Run(3);
  // The held value must be above zero, otherwise the later comparison would also pass for a tween
  // that never moved.
  const float held = x;
  ASSERT_GT(held, 0.0f);
  t.Kill();
  Run(5);
  EXPECT_EQ(x, held);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);  // the handle is inert now
  EXPECT_EQ(x, held);
}

// The kill comes 0.1 s into a 5 s delay, before the tween has read its start value, and still has
// to write the end and fire both callbacks once.
TEST_F(TweenFixture, KillCompletingJumpsToTheEnd) {
  int completed = 0, killed = 0;
  auto t =
      ToX(10.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  Run(1);
  t.Kill(true);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(killed, 1);
}

// a and b serve only as addresses to tag tweens with. A delayed call carries a target just as a
// value tween does, so killing &a removes two entries, while y runs on to its end over eleven
// steps in total.
TEST_F(TweenFixture, KillByTargetTouchesOnlyThatTarget) {
  int a = 0, b = 0;
  float y = 0.0f;
  ToX(10.0f, 1.0f).SetTarget(&a);
  tweens.To([&] { return y; }, [&](float v) { y = v; }, 10.0f, 1.0f).SetTarget(&b);
  tweens.DelayedCall(0.5f, [] {}).SetTarget(&a);
  Run(2);
  EXPECT_TRUE(tweens.IsTweening(&a));
  EXPECT_EQ(tweens.Kill(&a), 2);
  EXPECT_FALSE(tweens.IsTweening(&a));
  const float held = x;
  Run(9);
  EXPECT_EQ(x, held);
  EXPECT_EQ(y, 10.0f);
  EXPECT_EQ(tweens.Kill(nullptr), 0);
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  // The length of this list also decides how long the case runs.
  std::vector<float> expected;  // x after every 0.5 s, linear 0 -> 10 over 1 s
};

// A boundary inside the run belongs to the next loop: restart shows 0 at 1 s, not 10. The final
// boundary belongs to the loop that ends, so it shows 10 at 2 s. Incremental adds the span each
// time, making its second loop run from 10 to 20.
TEST_F(TweenFixture, LoopsRestartYoyoIncrementalInfinite) {
  const LoopCase cases[] = {
      {"restart", 2, LoopType::Restart, {5, 0, 5, 10, 10}},
      {"yoyo", 2, LoopType::Yoyo, {5, 10, 5, 0, 0}},
      {"yoyo3", 3, LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 10}},
      {"incremental", 2, LoopType::Incremental, {5, 10, 15, 20, 20}},
      {"infinite yoyo", -1, LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 5, 0}},
  };
  for (const auto& c : cases) {
    // A manager per case keeps the infinite tween of one case out of the count of another.
    eng::TweenManager m;
    float v = 0.0f;
    int done = 0;
    m.To([&] { return v; }, [&](float n) { v = n; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { ++done; });
    for (size_t i = 0; i < c.expected.size(); ++i) {
      m.Update(0.25f, 0.25f);  // exact binary steps: loop boundaries land exactly
      m.Update(0.25f, 0.25f);
      EXPECT_NEAR(v, c.expected[i], 1e-3f) << c.name << " after " << (i + 1) * 0.5f << " s";
    }
    EXPECT_EQ(done, c.loops < 0 ? 0 : 1) << c.name;
    EXPECT_EQ(m.Count(), c.loops < 0 ? 1 : 0) << c.name;
  }
}

// After 2.5 s two loops are over and the third, running forward again, is half way at 5. The next
// step overshoots the end by 4.5 s, yet x stops at 10 and just one more loop is reported.
TEST_F(TweenFixture, OneLargeStepCrossesSeveralLoops) {
  int steps = 0;
  ToX(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo).OnStepComplete([&] {
    ++steps;
  });
  Run(1, 2.5f);
  EXPECT_NEAR(x, 5.0f, 1e-3f);
  EXPECT_EQ(steps, 2);
  Run(1, 5.0f);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(steps, 3);
}

// 36000 one-second loops is an even number, so the tween is on a forward leg and 15/60 s brings it
// to 2.5. A float near 36000 has a spacing of about 0.0039 s, so adding 1/60 to it would round to
// 0.0156 and give about 2.34, outside the tolerance.
TEST_F(TweenFixture, InfiniteLoopsKeepTimeAfterHoursOfSteps) {
  auto t = ToX(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  t.Goto(36000.0f);  // ten hours in
  Run(15, 1.0f / 60.0f);
  EXPECT_NEAR(x, 2.5f, 0.01f);
}

// An infinite tween has no overall end, so completing it means the end of the loop it is in, here
// the second one at 1.3 s.
TEST_F(TweenFixture, KillCompletingAnInfiniteTweenFinishesItsLoop) {
  int completed = 0;
  auto t = ToX(10.0f, 1.0f).SetLoops(-1).OnComplete([&] { ++completed; });
  Run(13);
  t.Kill(true);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenFixture, DelayedCallFiresOnceAndCanBeCancelled) {
  std::vector<float> fired;
  tweens.DelayedCall(0.35f, [&] { fired.push_back(now); });
  auto cancelled = tweens.DelayedCall(0.2f, [&] { fired.push_back(-1.0f); });
  Run(1);
  cancelled.Kill();
  Run(10);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_NEAR(fired[0], 0.4f, 1e-4f);  // first step at or past 0.35 s
}

// Five steps pass 0 s of scaled and 0.5 s of unscaled time, which leaves x at its start, takes
// menu half way and passes the 0.45 s of the call.
TEST_F(TweenFixture, IgnoringTheTimeScaleStepsWithUnscaledTime) {
  float menu = 0.0f;
  bool callFired = false;
  ToX(10.0f, 1.0f).SetEase(Ease::Linear);
  tweens.To([&] { return menu; }, [&](float v) { menu = v; }, 10.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(true);
  tweens.DelayedCall(
      0.45f, [&] { callFired = true; }, /*ignoreTimeScale=*/true);
  Run(5, 0.0f, 0.1f);  // game paused: time scale 0
  EXPECT_EQ(x, 0.0f);
  EXPECT_NEAR(menu, 5.0f, 1e-4f);
  EXPECT_TRUE(callFired);
}

// The five paused steps must not be caught up later: 0.2 s before and 0.3 s after the pause give
// 5.
TEST_F(TweenFixture, PausedTweenHoldsAndResumes) {
  auto t = ToX(10.0f, 1.0f).SetEase(Ease::Linear);
  Run(2);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsActive());
  Run(5);
  EXPECT_NEAR(x, 2.0f, 1e-4f);
  t.Play();
  Run(3);
  EXPECT_NEAR(x, 5.0f, 1e-4f);
}

// The callback adds a tween while the manager is stepping its list, so the addition must not
// disturb that walk.
TEST_F(TweenFixture, TweensMadeDuringUpdateStartNextStep) {
  float y = 0.0f;
  eng::Tween late;
  ToX(1.0f, 0.1f).OnComplete([&] {
    late = tweens.To([&] { return y; }, [&](float v) { y = v; }, 10.0f, 1.0f).SetEase(Ease::Linear);
  });
  Run(1);
  EXPECT_EQ(x, 1.0f);
  EXPECT_TRUE(late.IsActive());
  EXPECT_EQ(y, 0.0f);  // not stepped in the update that made it
  Run(1);
  EXPECT_NEAR(y, 1.0f, 1e-4f);
}

TEST_F(TweenFixture, KillingOthersDuringUpdateIsSafe) {
  std::vector<float> values(50, 0.0f);
  std::vector<eng::Tween> handles;
  for (size_t i = 0; i < values.size(); ++i) {
    handles.push_back(
        tweens.To([&, i] { return values[i]; }, [&, i](float v) { values[i] = v; }, 1.0f, 1.0f)
            .SetTarget(&values));
  }
  // The first tween kills everything on its first update, itself included.
  handles[0].OnUpdate([&] { tweens.Kill(&values); });
  Run(1);
  EXPECT_EQ(tweens.Count(), 0);
  // Index 0 is left out because the first tween may write its own value before its OnUpdate runs.
  for (size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], 0.0f) << i;
  for (auto& h : handles) EXPECT_FALSE(h.IsActive());
}

// From() swaps the ends, taking the current 3 as the goal. SetRelative adds to the value at the
// start, 3 + 2 = 5. From(-4) names the start and keeps the given end of 0. Each part relies on the
// one before having finished.
TEST_F(TweenFixture, FromAndRelative) {
  x = 3.0f;
  ToX(10.0f, 1.0f).From();  // from 10 to 3, jumping to 10 now
  EXPECT_EQ(x, 10.0f);
  Run(11);
  EXPECT_EQ(x, 3.0f);

  ToX(2.0f, 1.0f).SetRelative();
  Run(11);
  EXPECT_EQ(x, 5.0f);

  ToX(0.0f, 1.0f).From(-4.0f);
  EXPECT_EQ(x, -4.0f);
  Run(11);
  EXPECT_EQ(x, 0.0f);
}

TEST_F(TweenFixture, VectorColourFadeAndQuaternionTweens) {
  glm::vec3 p{0.0f};
  glm::vec4 colour{1.0f, 0.5f, 0.25f, 1.0f};
  glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
  const glm::quat target = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  tweens.To([&] { return p; }, [&](glm::vec3 v) { p = v; }, glm::vec3(1, 2, 3), 1.0f);
  tweens.ToAlpha([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, 0.0f, 1.0f)
      .SetEase(Ease::Linear);
  tweens.To([&] { return q; }, [&](glm::quat v) { q = v; }, target, 1.0f).SetEase(Ease::Linear);
  Run(5);
  EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
  // Compared exactly because an alpha tween must leave red, green and blue untouched.
  EXPECT_EQ(colour.r, 1.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(q)), 45.0f, 0.01f);
  Run(6);
  EXPECT_EQ(p, glm::vec3(1, 2, 3));
  EXPECT_EQ(colour, glm::vec4(1.0f, 0.5f, 0.25f, 0.0f));
  // A dot product of 1 between unit quaternions means the same rotation, with the same sign.
  EXPECT_NEAR(glm::dot(q, target), 1.0f, 1e-6f);
}

// From 350 to 10 the difference of -340 is wrapped to +20, so the goal becomes 370. With
// FastBeyond360 the 720 is taken as it is, and half time is one full turn.
TEST_F(TweenFixture, EulerFastTakesTheShortWayBeyond360SpinsAsGiven) {
  glm::vec3 e{0.0f, 350.0f, 0.0f};
  tweens.ToEuler([&] { return e; }, [&](glm::vec3 v) { e = v; }, {0, 10, 0}, 1.0f)
      .SetEase(Ease::Linear);
  Run(5);
  EXPECT_NEAR(e.y, 360.0f, 1e-3f);  // through 360, not back through 180
  Run(6);
  EXPECT_NEAR(e.y, 370.0f, 1e-3f);  // same heading as 10

  glm::vec3 s{0.0f};
  tweens
      .ToEuler([&] { return s; }, [&](glm::vec3 v) { s = v; }, {0, 720, 0}, 1.0f,
               eng::RotateMode::FastBeyond360)
      .SetEase(Ease::Linear);
  Run(5);
  EXPECT_NEAR(s.y, 360.0f, 1e-3f);
}

// With auto-kill off the finished tween keeps its handle active, and Restart writes the start
// value at once, before another step.
TEST_F(TweenFixture, RestartWithoutAutoKill) {
  int completed = 0;
  auto t = ToX(10.0f, 1.0f).SetAutoKill(false).OnComplete([&] { ++completed; });
  Run(11);
  EXPECT_EQ(x, 10.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  t.Restart();
  EXPECT_EQ(x, 0.0f);
  Run(11);
  EXPECT_EQ(completed, 2);
}

}  // namespace
