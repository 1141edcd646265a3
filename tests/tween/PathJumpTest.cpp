/*
 * Checks path and jump motion by sampling positions and comparing them with known geometry. Two
 * tests query a TweenPath directly, with no clock. The others start a tween on the fixture's
 * manager, step it in fixed deltas and inspect what the setter wrote. The callbacks capture test
 * locals by reference, so those locals must outlive the updates.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TweenFixture.h"
#include "engine/tween/TweenPath.h"

namespace {

using eng::Ease;

// The spacing is uneven, with chords of about 6.3, 8.1, 6.4 and 2.4, so spending equal time on
// each segment would show up as a change of speed.
const std::vector<glm::vec3> kPoints = {{0, 0, 0}, {2, 0, 6}, {10, 1, 6}, {12, 0, 0}, {13, 2, -1}};

TEST(TweenPath, PassesThroughEveryPoint) {
  for (auto type : {eng::PathType::CatmullRom, eng::PathType::Linear}) {
    const eng::TweenPath path(kPoints, type, 16);
    for (int i = 0; i < static_cast<int>(kPoints.size()); ++i) {
      const glm::vec3 p = path.AtDistance(path.DistanceAtPoint(i));
      EXPECT_LT(glm::distance(p, kPoints[static_cast<size_t>(i)]), 1e-4f) << "point " << i;
    }
    EXPECT_EQ(path.Evaluate(0.0f), kPoints.front());
    EXPECT_EQ(path.Evaluate(1.0f), kPoints.back());
  }
}

TEST(TweenPath, CurveIsSmoothAndLongerThanTheChords) {
  const eng::TweenPath curve(kPoints, eng::PathType::CatmullRom, 16);
  const eng::TweenPath lines(kPoints, eng::PathType::Linear, 16);
  EXPECT_GT(curve.Length(), lines.Length());
  // Halfway along the first segment the curve bows away from the straight chord.
  const glm::vec3 mid = curve.SegmentPoint(1, 0.5f);
  // Segment 1 runs from kPoints[1] to kPoints[2], whose chord has its middle at (6, 0.5, 6).
  EXPECT_GT(glm::distance(mid, (kPoints[1] + kPoints[2]) * 0.5f), 0.1f);
}

TEST_F(TweenFixture, PathTweenMovesAtConstantSpeedThroughItsPoints) {
  glm::vec3 pos{0.0f};
  std::vector<glm::vec3> trail;
  eng::PathOptions options;
  options.resolution = 20;
  // pos already equals kPoints[0] and the tween reads its start through the getter, so only the
  // later points are passed.
  std::vector<glm::vec3> waypoints(kPoints.begin() + 1, kPoints.end());
  tweens.ToPath([&] { return pos; }, [&](glm::vec3 p) { pos = p; }, waypoints, 2.0f, options)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { trail.push_back(pos); });
  // 400 steps cover the two seconds; the path is a little over 23 long, so one step moves about
  // 0.06.
  for (int i = 0; i < 400; ++i) tweens.Update(1.0f / 200.0f, 1.0f / 200.0f);
  EXPECT_LT(glm::distance(pos, kPoints.back()), 1e-4f);

  for (const glm::vec3& p : waypoints) {
    float nearest = 1e9f;
    for (const glm::vec3& q : trail) nearest = std::min(nearest, glm::distance(p, q));
    EXPECT_LT(nearest, 0.08f);  // within one step's travel
  }
  // Equal time, equal distance: segments of very different lengths do not change the pace.
  std::vector<float> steps;
  for (size_t i = 1; i < trail.size(); ++i) steps.push_back(glm::distance(trail[i - 1], trail[i]));
  const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
  EXPECT_LT(*hi / *lo, 1.05f);
}

TEST_F(TweenFixture, PathTweenFacesAlongThePath) {
  glm::vec3 pos{0.0f};
  glm::quat facing{1, 0, 0, 0};
  eng::PathOptions options;
  options.type = eng::PathType::Linear;
  options.lookAhead = 0.01f;
  options.orient = [&](glm::quat q) { facing = q; };
  tweens.ToPath([&] { return pos; }, [&](glm::vec3 p) { pos = p; }, {{10, 0, 0}}, 1.0f, options);
  Run(5);
  const glm::vec3 forward = facing * glm::vec3(0, 0, 1);
  EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
  EXPECT_NEAR(glm::length(facing * glm::vec3(0, 1, 0) - glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
}

TEST_F(TweenFixture, JumpHopsAndLandsOnItsEnd) {
  glm::vec3 pos{0, 1, 0};
  const glm::vec3 end{6, 1, 3};
  float peak = -1e9f;
  int landings = 0;
  float lastY = pos.y;
  bool rising = false;
  tweens.ToJump([&] { return pos; }, [&](glm::vec3 p) { pos = p; }, end, 2.0f, 3, 1.5f)
      .OnUpdate([&] {
        peak = std::max(peak, pos.y);
        // A fall re-arms the counter, so a hop counts once however many samples rise.
        if (rising && pos.y < lastY) rising = false;
        if (!rising && pos.y > lastY) {
          rising = true;
          ++landings;  // counts take-offs
        }
        lastY = pos.y;
      });
  for (int i = 0; i < 200; ++i) tweens.Update(0.01f, 0.01f);
  EXPECT_EQ(pos, end);
  // Start height 1 plus jump height 2 gives 3. The last argument, 1.5, is the duration, which 200
  // steps of 0.01 outlast.
  EXPECT_NEAR(peak, 3.0f, 0.01f);
  EXPECT_EQ(landings, 3);
}

}  // namespace
