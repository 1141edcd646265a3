/*
 * Checks how a sequence places tweens, gaps and callbacks on one timeline and plays them under
 * loops, delays, nesting and kills. A test builds the timeline first, then moves the clock to
 * chosen absolute times and reads the fixture's floats that the nested tweens write. Linear easing
 * makes the expected values plain proportions of elapsed time. Building has to come before the
 * first update, because a started sequence takes no more entries.
 */
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/io/Log.h"

namespace {

using eng::Ease;
using eng::LoopType;

class SequenceTest : public TweenFixture {
 protected:
  eng::Tween Lin(float& v, float end, float seconds) {
    // Both lambdas hold a reference to v, so v must outlive the tween.
    return tweens.To([&v] { return v; }, [&v](float n) { v = n; }, end, seconds)
        .SetEase(Ease::Linear);
  }
  // Exact binary steps so timeline times land on step boundaries.
  static constexpr float kDt = 1.0f / 16.0f;
  // The target is an absolute time on the fixture's clock, not a span: RunTo(1.5f) after
  // RunTo(1.0f) steps half a second, and a time already reached steps nothing.
  void RunTo(float seconds) {
    while (now < seconds) Run(1, kDt);
  }

  float y = 0.0f, z = 5.0f;
  std::vector<std::pair<std::string, float>> fired;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalCallbackTiming) {
  auto seq = tweens.NewSequence();
  // The prepended half second shifts all that was placed before it. The insert at 2.0 therefore
  // starts at 2.5, and its end extends the timeline, so the final append begins at 3.0 rather than
  // at the end of the gap.
  seq.Append(Lin(x, 1.0f, 1.0f))  // a: 0.5 .. 1.5 after prepend
      .Join(Lin(y, 1.0f, 0.5f))   // b: 0.5 .. 1.0
      .AppendInterval(0.5f)       // gap to 2.0
      .AppendCallback([&] {
        fired.push_back({"end of gap", now});
      })
      .Insert(2.0f, Lin(z, 1.0f, 0.5f))  // c: 2.5 .. 3.0
      .InsertCallback(0.25f,
                      [&] {
                        fired.push_back({"quarter", now});
                      })
      .Append(Lin(x, 3.0f, 1.0f))  // d: 3.0 .. 4.0
      .PrependInterval(0.5f)
      .PrependCallback([&] {
        fired.push_back({"start", now});
      })
      .OnComplete([&] {
        fired.push_back({"complete", now});
      });
  EXPECT_FLOAT_EQ(seq.TimelineDuration(), 4.0f);

  RunTo(0.5f);
  EXPECT_EQ(x, 0.0f);
  RunTo(1.0f);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 1.0f);  // joined: ran alongside a
  RunTo(2.5f);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_EQ(z, 5.0f);  // c not reached yet: untouched
  RunTo(2.75f);
  EXPECT_FLOAT_EQ(z, 3.0f);  // c read its start (5) when it began
  RunTo(3.5f);
  EXPECT_FLOAT_EQ(x, 2.0f);  // d started from where a ended
  RunTo(4.5f);
  EXPECT_EQ(x, 3.0f);
  EXPECT_FALSE(seq.IsActive());

  // Run advances now before it updates, so a callback at time 0 is seen at the end of the first
  // step, kDt. The one inserted at 0.25 moves to 0.75 with the prepend.
  const std::vector<std::pair<std::string, float>> expected = {
      {"start", kDt}, {"quarter", 0.75f}, {"end of gap", 2.0f}, {"complete", 4.0f}};
  EXPECT_EQ(fired, expected);
}

TEST_F(SequenceTest, RestartLoopsRewindAndRefireCallbacks) {
  int calls = 0;
  auto seq = tweens.NewSequence();
  seq.Append(Lin(x, 10.0f, 1.0f)).AppendCallback([&] { ++calls; }).SetLoops(2);
  // Half a second into the second pass x is 5, which needs the tween to go from its original start
  // of 0 again; starting from the 10 it had reached would leave it at 10.
  RunTo(1.5f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_EQ(calls, 1);
  RunTo(3.0f);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(calls, 2);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
  auto seq = tweens.NewSequence();
  seq.Append(Lin(x, 10.0f, 1.0f)).Append(Lin(y, 4.0f, 1.0f)).SetLoops(2, LoopType::Yoyo);
  RunTo(2.0f);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 4.0f);
  // The second pass runs from 2.0 to 4.0, so clock time 2.5 is timeline position 1.5 and 3.5 is
  // position 0.5.
  RunTo(2.5f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  EXPECT_EQ(x, 10.0f);
  RunTo(3.5f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_EQ(y, 0.0f);
  RunTo(5.0f);
  EXPECT_EQ(x, 0.0f);
}

TEST_F(SequenceTest, InfiniteLoopsKeepGoing) {
  auto seq = tweens.NewSequence();
  seq.Append(Lin(x, 1.0f, 0.5f)).SetLoops(-1);
  // 10.25 seconds is 20 full loops of 0.5 plus 0.25, half way through the next.
  RunTo(10.25f);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_TRUE(seq.IsPlaying());
}

TEST_F(SequenceTest, KillLeavesValuesAndEndsNestedTweens) {
  auto inner = Lin(x, 10.0f, 1.0f);
  auto seq = tweens.NewSequence();
  seq.Append(inner).Append(Lin(y, 1.0f, 1.0f));
  RunTo(0.5f);
  inner.Kill();  // nested: only the sequence decides
  EXPECT_TRUE(inner.IsActive());
  seq.Kill();
  RunTo(2.5f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, KillCompletingRunsEverythingToTheEnd) {
  int calls = 0;
  auto seq = tweens.NewSequence();
  seq.Append(Lin(x, 10.0f, 1.0f))
      .AppendCallback([&] { ++calls; })
      .Append(Lin(y, 1.0f, 1.0f))
      .OnComplete([&] { ++calls; });
  RunTo(0.25f);
  seq.Kill(true);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 1.0f);
  // One call comes from the appended callback and one from OnComplete: completing passes through
  // the timeline's callbacks as well as its values.
  EXPECT_EQ(calls, 2);
}

TEST_F(SequenceTest, TimelineIsFixedOnceStarted) {
  auto seq = tweens.NewSequence();
  seq.Append(Lin(x, 1.0f, 1.0f));
  Run(1, kDt);
  auto late = Lin(y, 1.0f, 1.0f);
  seq.Append(late);
  EXPECT_FLOAT_EQ(seq.TimelineDuration(), 1.0f);
  RunTo(0.5f);
  EXPECT_GT(y, 0.0f);  // refused by the sequence, so it runs on its own
}

TEST_F(SequenceTest, SequenceCannotContainItselfOrItsOwner) {
  auto outer = tweens.NewSequence();
  auto inner = tweens.NewSequence();
  inner.Append(Lin(x, 1.0f, 1.0f));
  outer.Append(inner);
  // Both of these appends would form a cycle and are refused, so the duration stays at the one
  // second that inner brought.
  inner.Append(outer);
  outer.Append(outer);
  EXPECT_FLOAT_EQ(outer.TimelineDuration(), 1.0f);
  RunTo(1.5f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(SequenceTest, NestedSequenceAndDelay) {
  auto inner = tweens.NewSequence();
  inner.Append(Lin(y, 1.0f, 0.5f)).AppendInterval(0.5f);
  auto outer = tweens.NewSequence();
  outer.Append(inner).Append(Lin(x, 1.0f, 1.0f)).SetDelay(1.0f);
  // After the one-second delay, inner takes 1.0 to 2.0 including its trailing gap, and x takes 2.0
  // to 3.0.
  RunTo(1.25f);
  EXPECT_FLOAT_EQ(y, 0.5f);
  RunTo(2.5f);
  EXPECT_FLOAT_EQ(x, 0.5f);
  RunTo(3.0f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(tweens.Count(), 0);
}

}  // namespace
