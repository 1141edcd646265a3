#include "engine/render/FramePacer.h"
#include "engine/render/RenderScaleGovernor.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

// Frames of a 60 Hz clock, each with its input and picture, and whether it is drawn.
struct Frame {
  bool input;
  uint64_t picture;
  bool drawn;
};

struct Case {
  const char* what;
  bool everyFrame;
  double startGap;  // seconds since the last input before the first frame
  std::vector<Frame> frames;
};

TEST(FramePacer, DrawsWhatTheRulesLetThrough) {
  const Case cases[] = {
      {"a level draws every frame, same picture or not",
       true,
       10,
       {{false, 1, true}, {false, 1, true}, {false, 2, true}}},
      {"the first picture is always drawn, then only changes",
       false,
       0,
       {{false, 1, true}, {false, 1, false}, {false, 1, false}, {false, 2, true}}},
      {"soon after input every change is drawn",
       false,
       0,
       {{true, 1, true}, {false, 2, true}, {false, 3, true}, {false, 3, false}}},
      // 20 pictures a second: every third 60 Hz frame while the picture keeps changing.
      {"idle: changes drawn at the reduced rate",
       false,
       5,
       {{false, 1, true},
        {false, 2, false},
        {false, 3, false},
        {false, 4, true},
        {false, 5, false},
        {false, 6, false},
        {false, 7, true}}},
      {"idle: a change that stops is still drawn at the next slot",
       false,
       5,
       {{false, 1, true},
        {false, 2, false},
        {false, 2, false},
        {false, 2, true},
        {false, 2, false}}},
      {"input ends idleness at once",
       false,
       5,
       {{false, 1, true}, {true, 2, true}, {false, 3, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer;
    pacer.SetEveryFrame(c.everyFrame);
    pacer.BeginFrame(0, true, false);
    double now = c.startGap;
    int drawn = 0;
    for (size_t i = 0; i < c.frames.size(); ++i, now += 1.0 / 60.0) {
      const Frame& f = c.frames[i];
      pacer.BeginFrame(now, f.input, false);
      EXPECT_EQ(pacer.ShouldDraw(f.picture), f.drawn) << "frame " << i;
      drawn += f.drawn ? 1 : 0;
    }
    EXPECT_EQ(pacer.drawn(), drawn);
    EXPECT_EQ(pacer.skipped(), static_cast<int64_t>(c.frames.size()) - drawn);
  }
}

TEST(FramePacer, LostWindowContentIsDrawnAgain) {
  FramePacer pacer;
  pacer.SetEveryFrame(false);
  pacer.BeginFrame(0, false, false);
  EXPECT_TRUE(pacer.ShouldDraw(7));
  pacer.BeginFrame(0.1, false, false);
  EXPECT_FALSE(pacer.ShouldDraw(7));
  pacer.BeginFrame(0.2, false, true);  // exposed: the same picture, drawn again
  EXPECT_TRUE(pacer.ShouldDraw(7));
  pacer.BeginFrame(0.3, false, false);
  EXPECT_FALSE(pacer.ShouldDraw(7));
  pacer.Invalidate();
  pacer.BeginFrame(0.4, false, false);
  EXPECT_TRUE(pacer.ShouldDraw(7));
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Windows of 30 frames at a 60 Hz budget: (frame interval, frame work) per window, and the
// scale the governor settles on after each.
TEST(RenderScaleGovernor, LowersOnMissedFramesAndRaisesOnRoom) {
  constexpr double kBudget = 1.0 / 60.0;
  struct Window {
    double interval, work;
    float scale;
  };
  struct Case {
    const char* what;
    std::vector<Window> windows;
  };
  const Case cases[] = {
      {"keeping up with little room: stays", {{kBudget, 0.8 * kBudget, 1.0f}}},
      {"missing frames: a step down each window, never below 0.5",
       {{2 * kBudget, 2 * kBudget, 0.9f},
        {2 * kBudget, 2 * kBudget, 0.8f},
        {2 * kBudget, 2 * kBudget, 0.7f},
        {2 * kBudget, 2 * kBudget, 0.6f},
        {2 * kBudget, 2 * kBudget, 0.5f},
        {2 * kBudget, 2 * kBudget, 0.5f}}},
      {"room for two windows running: a small step up",
       {{2 * kBudget, kBudget, 0.9f},
        {kBudget, 0.3 * kBudget, 0.9f},
        {kBudget, 0.3 * kBudget, 0.95f},
        {kBudget, 0.3 * kBudget, 0.95f},
        {kBudget, 0.3 * kBudget, 1.0f},
        {kBudget, 0.3 * kBudget, 1.0f}}},
      {"room broken by a busy window starts the count again",
       {{2 * kBudget, kBudget, 0.9f},
        {kBudget, 0.3 * kBudget, 0.9f},
        {kBudget, 0.8 * kBudget, 0.9f},
        {kBudget, 0.3 * kBudget, 0.9f},
        {kBudget, 0.3 * kBudget, 0.95f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderScaleGovernor governor;
    for (size_t w = 0; w < c.windows.size(); ++w) {
      float scale = 0;
      for (int f = 0; f < 30; ++f) {
        // One slow frame in each window moves nothing: the median decides.
        const double spike = f == 7 ? 10.0 : 1.0;
        scale = governor.Add(c.windows[w].interval * spike, c.windows[w].work * spike, kBudget);
      }
      EXPECT_FLOAT_EQ(scale, c.windows[w].scale) << "window " << w;
    }
  }
}

}  // namespace
}  // namespace eng
