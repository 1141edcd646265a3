/*
 * Checks the tween helpers that act on a Transform: moving, scaling, rotating, following a path,
 * jumping and killing by target. The tests pass the fixture's own manager to each helper, so
 * nothing advances until Run steps it, and then compare the transform's local or world state with
 * the target. The last test also covers an object destroyed while its tween is running.
 */
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TweenFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"

namespace {

using eng::Ease;

class TransformTweensTest : public TweenFixture {
 protected:
  eng::World world;
  // Declaration order matters here: go is created from world and tr refers into go, and members
  // are initialised in the order they are declared.
  eng::GameObject* go = world.CreateObject("mover");
  eng::Transform& tr = go->transform();
};

TEST_F(TransformTweensTest, MoveLocalAxesAndScale) {
  eng::GameObject* parent = world.CreateObject("parent");
  parent->transform().SetPosition({10, 0, 0});
  tr.SetParent(&parent->transform(), false);
  eng::DOLocalMoveX(tr, 2.0f, 1.0f, tweens);
  eng::DOLocalMoveZ(tr, -3.0f, 1.0f, tweens);  // both axes at once: neither undoes the other
  eng::DOScale(tr, 2.0f, 1.0f, tweens);
  // Eleven steps of 0.1 go past the one-second end, so rounding in the summed deltas cannot leave
  // the tweens unfinished.
  Run(11);
  EXPECT_EQ(tr.localPosition(), glm::vec3(2, 0, -3));
  EXPECT_LT(glm::distance(tr.position(), glm::vec3(12, 0, -3)), 1e-5f);
  EXPECT_EQ(tr.localScale(), glm::vec3(2.0f));

  eng::DOMove(tr, {0, 5, 0}, 1.0f, tweens);
  Run(11);
  EXPECT_LT(glm::distance(tr.position(), glm::vec3(0, 5, 0)), 1e-5f);
}

TEST_F(TransformTweensTest, RotateShortWayAndBeyond360) {
  tr.SetEulerAngles({0, 350, 0});
  eng::DORotate(tr, {0, 10, 0}, 1.0f, eng::RotateMode::Fast, tweens).SetEase(Ease::Linear);
  Run(5);
  // Half way the short way is heading 0 (or 360), not 180.
  EXPECT_NEAR(glm::dot(tr.forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-4f);
  Run(6);
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  EXPECT_NEAR(std::abs(glm::dot(tr.rotation(), eng::EulerToQuat({0, 10, 0}))), 1.0f, 1e-5f);

  tr.SetEulerAngles({0, 0, 0});
  int turnsPastBack = 0;
  eng::DOLocalRotate(tr, {0, 720, 0}, 1.0f, eng::RotateMode::FastBeyond360, tweens)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { turnsPastBack += glm::dot(tr.forward(), glm::vec3(0, 0, -1)) > 0.999f; });
  // Each step turns 3.6 degrees, so the object faces exactly backwards at steps 50 and 150 (180
  // and 540 degrees). A neighbouring step is 3.6 degrees off, where the dot product is about 0.998
  // and misses the threshold, so one spin counts once.
  Run(200, 0.005f);
  EXPECT_EQ(turnsPastBack, 2);  // faced backwards twice: two full spins
}

TEST_F(TransformTweensTest, PathAndJumpOnTheTransform) {
  eng::PathOptions options;
  options.lookAhead = 0.01f;
  eng::DOPath(tr, {{0, 0, 5}, {5, 0, 5}}, 1.0f, options, false, tweens).SetEase(Ease::Linear);
  Run(11);
  EXPECT_LT(glm::distance(tr.position(), glm::vec3(5, 0, 5)), 1e-4f);
  EXPECT_GT(glm::dot(tr.forward(), glm::vec3(1, 0, 0)), 0.9f);  // facing along the last leg

  eng::DOJump(tr, {5, 0, 10}, 1.5f, 2, 1.0f, tweens);
  Run(2);
  EXPECT_GT(tr.position().y, 0.5f);  // in the air during the first hop
  Run(9);
  EXPECT_EQ(tr.position(), glm::vec3(5, 0, 10));
}

TEST_F(TransformTweensTest, KillByTransformAndDestroyedTransformIsLeftAlone) {
  eng::GameObject* other = world.CreateObject("other");
  auto mine = eng::DOMove(tr, {10, 0, 0}, 1.0f, tweens);
  eng::DOScale(tr, 3.0f, 1.0f, tweens);
  auto theirs = eng::DOMove(other->transform(), {10, 0, 0}, 1.0f, tweens);
  Run(2);
  // The two are the move and the scale on tr; the tween on the other transform keeps running.
  EXPECT_EQ(eng::DOKill(tr, false, tweens), 2);
  EXPECT_FALSE(mine.IsActive());
  EXPECT_TRUE(theirs.IsActive());

  // The object goes away mid-tween: the tween ends without touching freed memory
  // (the sanitizer run catches a touch).
  int completed = 0, killed = 0;
  theirs.OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  // From here other dangles and must not be used, while the handle theirs can still be queried.
  // The tween's end is reported as a kill, not as a completion.
  world.DestroyImmediate(other);
  Run(3);
  EXPECT_FALSE(theirs.IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(tweens.Count(), 0);
}

}  // namespace
