/*
 * Checks rotation conversions and the parent-child arithmetic of transforms against poses worked
 * out by hand. Angles are in degrees, and results are compared within a small tolerance because
 * they come from float arithmetic.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"

using eng::EulerToQuat;
using eng::QuatToEuler;

namespace {
void ExpectVecNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, RoundTrips) {
  struct Case {
    glm::vec3 in, out;
  };
  // Angles are not always returned as given: -90 about X comes back as 270.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},     {{0, 90, 0}, {0, 90, 0}},       {{45, 45, 0}, {45, 45, 0}},
      {{-90, 0, 0}, {270, 0, 0}}, {{10, 200, 30}, {10, 200, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    // A quaternion and its negative are the same rotation, so the dot product below is compared
    // without its sign.
    const glm::quat q = EulerToQuat(c.in);
    const glm::vec3 e = QuatToEuler(q);
    ExpectVecNear(e, c.out);
    // Whatever angles come back, they describe the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(EulerToQuat(e), q)), 1.0f, 1e-5f);
  }
}

TEST(Euler, HeadingsRunAlongTheirAxes) {
  ExpectVecNear(EulerToQuat({0, 0, 0}) * glm::vec3(0, 0, 1), {0, 0, 1});
  ExpectVecNear(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  // Z is applied first, then X, then Y.
  const glm::quat q = EulerToQuat({90, 90, 0});
  // X turns +Z down to -Y, which the turn about Y leaves alone. With Y first, the result would be
  // +X.
  ExpectVecNear(q * glm::vec3(0, 0, 1), glm::vec3(0, -1, 0));
}

TEST(TransformTree, WorldAndLocalPoses) {
  eng::World world;
  auto* parent = world.CreateObject("p");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  auto* child = world.CreateObject("c", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});
  // Scale, then rotate, then move: (0,0,1) doubles to (0,0,2), turns to (2,0,0) and lands at
  // (12,0,0).
  ExpectVecNear(child->transform().position(), {12, 0, 0});
  child->transform().SetPosition({10, 4, 0});
  // The world offset (0,4,0) lies on the parent's turning axis, so only the scale is undone: 4 / 2
  // = 2.
  ExpectVecNear(child->transform().localPosition(), {0, 2, 0});
  // Reparenting keeps the world pose by default.
  child->transform().SetParent(nullptr);
  ExpectVecNear(child->transform().position(), {10, 4, 0});
  ExpectVecNear(child->transform().eulerAngles(), {0, 90, 0});
  ExpectVecNear(child->transform().localScale(), {2, 2, 2});
}

// Reparenting under a mirrored parent keeps the child's world pose: its scale takes the
// parent's sign instead of blowing up.
TEST(TransformTree, ReparentingUnderAMirroredParentKeepsTheWorldPose) {
  eng::World world;
  auto* mirror = world.CreateObject("mirror");
  mirror->transform().SetLocalScale({-2, 1, 1});
  auto* child = world.CreateObject("c");
  child->transform().SetPosition({3, 1, 0});
  child->transform().SetLocalScale({1, 1, 1});
  child->transform().SetParent(&mirror->transform());
  // 1 / -2 = -0.5, and multiplied by the parent's -2 this gives the world scale of 1 again.
  ExpectVecNear(child->transform().localScale(), {-0.5f, 1, 1});
  ExpectVecNear(child->transform().lossyScale(), {1, 1, 1});
  ExpectVecNear(child->transform().position(), {3, 1, 0});
  child->transform().SetParent(nullptr);
  ExpectVecNear(child->transform().localScale(), {1, 1, 1});
  ExpectVecNear(child->transform().position(), {3, 1, 0});
}
