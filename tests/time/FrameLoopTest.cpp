/*
 * Drives the frame loop with a fixed clock to check that hooks run by phase, not in the order they
 * were added, and that a hook may change the hook list while a frame is running. The hooks record
 * their calls in locals captured by reference, which are compared once Run returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Clock.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

using Phase = eng::FrameLoop::Phase;

TEST(FrameLoop, RunsPhasesInFrameOrderAndAdvancesTime) {
  // Time is static and outlives a test, so it is reset for the totals below: two frames of 0.25 s
  // give 0.5.
  eng::Time::Reset();
  eng::FixedFrameClock clock(0.25);
  eng::FrameLoop loop(clock);
  std::string order;
  loop.Add(Phase::EndOfFrame, [&] { order += "E"; });
  loop.Add(Phase::Render, [&] { order += "R"; });
  loop.Add(Phase::Update, [&] { order += "U"; });
  loop.Add(Phase::Input, [&] { order += "I"; });
  loop.Add(Phase::Physics, [&] { order += "P"; });
  loop.Run(2);
  EXPECT_EQ(order, "IPUREIPURE");
  EXPECT_DOUBLE_EQ(eng::Time::time, 0.5);
  EXPECT_EQ(eng::Time::frameCount, 2);
}

TEST(FrameLoop, HooksMayAddAndRemoveHooksWhileTheFrameRuns) {
  eng::FixedFrameClock clock;
  eng::FrameLoop loop(clock);
  std::vector<std::string> calls;
  int self = 0, other = 0;
  // The hook reads both ids by reference when it runs, after the Add calls have filled them in.
  self = loop.Add(Phase::Update, [&] {
    calls.push_back("self");
    loop.Remove(self);   // removing the running hook
    loop.Remove(other);  // and one that has not run yet this frame
    loop.Add(Phase::Update, [&] { calls.push_back("added"); });
  });
  other = loop.Add(Phase::Update, [&] { calls.push_back("other"); });
  loop.Run(3);
  // The added hook starts next frame and then runs every frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "added", "added"}));
}
