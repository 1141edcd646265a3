#include "engine/render/FramePacer.h"
#include "engine/render/RenderScaleGovernor.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Windows of 30 frames at a 60 Hz budget on machines whose frame interval and work (in
// budgets) depend on the window and the scale, and the scale after each window.
TEST(RenderScaleGovernor, LowersOnMissedFramesOnlyWhileThatHelpsAndRaisesOnRoom) {
  constexpr double kBudget = 1.0 / 60.0;
  struct Cost {
    double interval, work;  // budgets
  };
  struct Case {
    const char* what;
    Cost (*machine)(int window, float scale);
    std::vector<float> scales;
  };
  const Case cases[] = {
      {"keeping up with little room: stays",
       [](int, float) {
         return Cost{1.0, 0.8};
       },
       {1.0f, 1.0f, 1.0f}},
      {"missing frames, smaller is cheaper: steps down until frames fit",
       [](int, float s) {
         const double work = 2.2 * s * s;
         return Cost{std::max(1.0, work), work};
       },
       {0.9f, 0.8f, 0.7f, 0.7f, 0.7f}},
      {"missing frames, never below 0.5",
       [](int, float s) {
         return Cost{5.0 * s * s, 5.0 * s * s};
       },
       {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f}},
      {"missing frames, smaller costs more (the stretch): back up and stay",
       [](int, float s) {
         return s < 1.0f ? Cost{2.5, 2.5} : Cost{2.0, 2.0};
       },
       {0.9f, 1.0f, 1.0f, 1.0f}},
      {"room for two windows running: small steps back up",
       [](int w, float) {
         return w == 0 ? Cost{2.0, 2.0} : Cost{1.0, 0.3};
       },
       {0.9f, 0.9f, 0.95f, 0.95f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderScaleGovernor governor;
    for (size_t w = 0; w < c.scales.size(); ++w) {
      const Cost cost = c.machine(static_cast<int>(w), governor.scale());
      float scale = 0;
      for (int f = 0; f < 30; ++f) {
        // One slow frame in each window moves nothing: the median decides.
        const double spike = f == 7 ? 10.0 : 1.0;
        scale = governor.Add(cost.interval * kBudget * spike, cost.work * kBudget * spike, kBudget);
      }
      EXPECT_FLOAT_EQ(scale, c.scales[w]) << "window " << w;
    }
  }
}

}  // namespace
}  // namespace eng
