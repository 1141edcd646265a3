// The follow camera and its lenses.
#include <cmath>

#include <gtest/gtest.h>

#include "TrackGame.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "game/level/track/BaseLens.h"
#include "game/level/track/CameraController.h"
#include "game/level/track/ShakeLens.h"

using nlohmann::json;
using vireon::BaseLens;
using vireon::CameraController;
using Status = vireon::LineController::LineStatus;

namespace {

// The rig as a level scene has it: the controller, the main camera as its child and the orbit
// point beside it.
json Rig(json fields = json::object()) {
  // The numbers are object ids: Around and MainCamera refer to the two children below, which must
  // carry the same ids. Fields passed by a test are merged last and so replace these.
  json cc = {{"type", "CameraController"}, {"Around", 8001}, {"MainCamera", 8002}};
  cc.update(fields);
  json rig = Obj("CameraRig", {0, 0, 0}, {cc});
  json cam = Obj("Main Camera", {0, 0, 25}, {{{"type", "Camera"}}});
  cam["id"] = 8002;
  cam["tag"] = "MainCamera";
  json around = Obj("Around", {0, 0, 0});
  around["id"] = 8001;
  rig["children"] = {cam, around};
  return rig;
}

json Lens(const std::string& name, json fields = json::object()) {
  json l = {{"type", "BaseLens"}};
  l.update(fields);
  return Obj(name, {0, 0, 100}, {l});
}

void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

CameraController& RigOf(TrackGame& g) {
  // Dereferences without a null check, so the scene must hold a rig that has registered itself
  // with the game manager.
  return *g.gm().cameraController.get();
}

struct BlendCase {
  float speed, dt, factor;
};

std::ostream& operator<<(std::ostream& o, const BlendCase& c) {
  return o << "speed " << c.speed << ", dt " << c.dt;
}

class Blend : public ::testing::TestWithParam<BlendCase> {};

// The sign of the speed is ignored: the factor is min(1, |speed| * dt). So -1.2 over 0.5 s gives
// 0.6, and 3 over 0.5 s gives 1.5, cut to 1 so that a blend cannot overshoot its target.
TEST_P(Blend, FactorIsSpeedTimesFrameTimeClampedToOne) {
  EXPECT_FLOAT_EQ(vireon::BlendFactor(GetParam().speed, GetParam().dt), GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(Factors, Blend,
                         ::testing::Values(BlendCase{1.2f, 0.5f, 0.6f},
                                           BlendCase{-1.2f, 0.5f, 0.6f},
                                           BlendCase{3.0f, 0.5f, 1.0f},
                                           BlendCase{-30.0f, 0.5f, 1.0f},
                                           BlendCase{0.0f, 0.5f, 0.0f}));

TEST(SlerpVector, TurnsTheDirectionAndMovesTheLength) {
  // Length and direction are blended separately: the length goes from 10 to 20 and is 15 half way,
  // while the direction has turned 45 degrees, which makes x and z equal. A plain lerp would give
  // (5, 0, 10).
  const glm::vec3 v = vireon::SlerpVector({10, 0, 0}, {0, 0, 20}, 0.5f);
  EXPECT_NEAR(glm::length(v), 15.0f, 1e-4);
  EXPECT_NEAR(v.x, v.z, 1e-4) << "half way round";
  // A zero vector has no direction to turn towards, so only the length shrinks, here to three
  // quarters. Opposite vectors, checked next, have no single plane to turn in, but a factor of 1
  // must still end on the target.
  ExpectVec(vireon::SlerpVector({1, 2, 3}, {0, 0, 0}, 0.25f), {0.75f, 1.5f, 2.25f}, 1e-5,
            "to zero");
  ExpectVec(vireon::SlerpVector({0, 0, 5}, {0, 0, -5}, 1.0f), {0, 0, -5}, 1e-4, "opposite");
}

TEST(CameraController, RegistersAndFollowsTheLine) {
  TrackGame g("cam-follow", {Rig({{"FollowSpeed", 1000}})});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  EXPECT_EQ(rig.Player.get(), &g.line());
  g.SetStatus(Status::Move);
  g.Frames(60);
  // A follow speed beyond one frame's reach lands the rig on the line exactly.
  ExpectVec(rig.transform()->position(), g.line().transform()->position(), 1e-4, "on the line");
  // The scene sets no Rotate, so these angles come from the component itself.
  ExpectVec(rig.transform()->eulerAngles(), {45, 45, 0}, 1e-3, "the default angles");
}

TEST(CameraController, RespawnPutsTheCameraBackBehindTheRig) {
  TrackGame g("cam-respawn", {Rig({{"DistanceFromObject", 12}})});
  ASSERT_TRUE(g.booted());
  auto* cam = RigOf(g).MainCamera->transform();
  // Moves and turns the camera away first, so that the respawn has something to undo. Its place is
  // DistanceFromObject along negative local z, here -12, with no rotation of its own.
  cam->SetLocalPosition({3, 4, 5});
  cam->SetLocalEulerAngles({10, 20, 30});
  g.gm().RespawnGame();
  ExpectVec(cam->localPosition(), {0, 0, -12}, 1e-5, "behind");
  ExpectVec(cam->localEulerAngles(), {0, 0, 0}, 1e-4, "straight");
}

TEST(BaseLens, EnteredWhileTheLineStandsItAppliesAtOnceAndStaysInstant) {
  TrackGame g("lens-idle", {Rig(), Lens("Lens", {{"AddPosition", {0, 10, -10}},
                                                 {"Rotate", {30, 0, 0}},
                                                 {"FollowSpeed", 3},
                                                 {"NewDistance", 15}})});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  auto* lens = g.Get<BaseLens>("Lens");
  EXPECT_EQ(lens->camera.get(), &rig);
  // No status has been set, so the line is still standing. That is what selects the instant path.
  g.Enter("Lens");
  // The lens overwrites its own NeedTime with zero, which is why the later entry with a moving
  // line is instant as well.
  EXPECT_EQ(lens->NeedTime, 0.0f);
  ExpectVec(rig.transform()->position(), g.line().transform()->position() + glm::vec3(0, 10, -10),
            1e-4, "placed at once");
  ExpectVec(rig.transform()->eulerAngles(), {30, 0, 0}, 1e-3, "turned at once");
  // Position and angles are in place before any frame runs, but the rig's fields are checked only
  // after one frame, which lets their zero-length tweens run.
  g.Frames(1);
  ExpectVec(rig.Rotate, {30, 0, 0}, 1e-5, "rotation tween took no time");
  EXPECT_FLOAT_EQ(rig.DistanceFromObject, 15);
  EXPECT_FLOAT_EQ(rig.FollowSpeed, 3);

  // After a revival the line runs through the same lens again: still no transition time.
  rig.Rotate = {45, 45, 0};
  // The status is now Move, which would normally mean a timed transition. Only the NeedTime left
  // at zero by the first entry makes this one instant.
  g.SetStatus(Status::Move);
  g.Enter("Lens");
  EXPECT_EQ(lens->NeedTime, 0.0f);
  g.Frames(1);
  ExpectVec(rig.Rotate, {30, 0, 0}, 1e-5, "instant again");
}

TEST(BaseLens, ALaterLensStopsTheEarlierTweensWhereTheyStood) {
  TrackGame g("lens-stop",
              {Rig({{"Rotate", {0, 0, 0}}}),
               Lens("First", {{"Rotate", {40, 0, 0}}, {"NeedTime", 2}, {"Ease", 0}}),
               Lens("Second", {{"Rotate", {0, 80, 0}}, {"NeedTime", 2}, {"Ease", 0}})});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  g.SetStatus(Status::Move);
  g.Enter("First");
  g.Seconds(1.0);
  const glm::vec3 halfway = rig.Rotate;
  ExpectVec(halfway, {20, 0, 0}, 0.5f, "linear, half way");
  g.Enter("Second");
  // Checked before another frame runs. Completing the first tween instead of stopping it would
  // have jumped to 40.
  ExpectVec(rig.Rotate, halfway, 1e-5, "stopped, not completed");
  g.Seconds(1.0);
  // The second tween starts from about (20, 0, 0) and heads for (0, 80, 0), so half way it is near
  // (10, 40, 0). If the first tween were still alive, x would be pulled back towards 40.
  ExpectVec(rig.Rotate, {halfway.x / 2, 40, 0}, 0.5f, "from where it stood");
  g.Seconds(1.5);
  ExpectVec(rig.Rotate, {0, 80, 0}, 1e-4, "the second lens's angles");
}

TEST(BaseLens, StopFollowBringsTheFollowSpeedToZeroAfterwards) {
  TrackGame g("lens-stopfollow",
              {Rig(), Lens("Lens", {{"FollowSpeed", 2}, {"NeedTime", 1}, {"StopFollow", true}})});
  ASSERT_TRUE(g.booted());
  g.SetStatus(Status::Move);
  g.Enter("Lens");
  // Just past NeedTime the follow speed has arrived at the lens's value, and the drop to zero has
  // barely begun, hence the loose tolerance. It is over within the next 0.6 s.
  g.Seconds(1.02);
  EXPECT_NEAR(RigOf(g).FollowSpeed, 2.0f, 0.1f);
  g.Seconds(0.6);
  EXPECT_FLOAT_EQ(RigOf(g).FollowSpeed, 0.0f);
  const glm::vec3 at = RigOf(g).transform()->position();
  // The line's status is still Move during this second, so an unchanged position shows that a
  // follow speed of zero really holds the rig.
  g.Seconds(1.0);
  ExpectVec(RigOf(g).transform()->position(), at, 1e-5, "the rig rests");
}

TEST(BaseLens, OrbitTurnsForFourteenSecondsWithTheDefaultsThenReturns) {
  // The rig looks straight ahead, so the return ends when the camera's angles reach zero.
  TrackGame g("lens-orbit",
              {Rig({{"Rotate", {0, 0, 0}}, {"DistanceFromObject", 10}}),
               Lens("Orbit", {{"IsSurround", true}})},
              {.lineSpeed = 0});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  g.Frames(10);
  // Move must be set before entering: a lens entered while the line stands does not copy its orbit
  // values, and SurroundAngle would not become 360.
  g.SetStatus(Status::Move);
  g.Enter("Orbit");
  EXPECT_TRUE(rig.IsSurround);
  EXPECT_FLOAT_EQ(rig.SurroundAngle, 360);
  EXPECT_FLOAT_EQ(rig.SurroundSpeed, 25);
  // At 25 degrees per second, 13.9 s gives 347.5 degrees, just short of 350. The 0.2 s added below
  // brings it to 352.5.
  g.Seconds(13.9);
  EXPECT_LT(rig.RotateCount, 350.0f);
  const glm::vec3 orbiting = rig.MainCamera->transform()->localPosition();
  EXPECT_GT(glm::length(orbiting - glm::vec3(0, 0, -10)), 1.0f) << "the camera has left its place";
  g.Seconds(0.2);
  EXPECT_GE(rig.RotateCount, 350.0f) << "350 degrees in 14 s";
  EXPECT_TRUE(rig.IsSurround) << "returning";
  // IsSurround covers both the turn and the way back, so it clears only when the camera is home.
  // The wait is generous because the length of the return is not under test.
  g.Seconds(30);
  EXPECT_FALSE(rig.IsSurround) << "back behind the rig";
  ExpectVec(rig.MainCamera->transform()->localPosition(), {0, 0, -10}, 1e-4, "home");
}

TEST(BaseLens, OrbitLensEnteredIdleKeepsTheRigsOrbitValues) {
  TrackGame g("lens-orbit-idle", {Rig(), Lens("Orbit", {{"IsSurround", true}})});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  // An arbitrary marker: if the idle entry restarted the orbit count, 123 would be lost.
  rig.RotateCount = 123;
  g.Enter("Orbit");
  EXPECT_TRUE(rig.IsSurround);
  EXPECT_FLOAT_EQ(rig.RotateCount, 123);
  EXPECT_FLOAT_EQ(rig.SurroundAngle, 0) << "not copied from the lens";
}

TEST(ShakeLens, SetsTwoSecondsAndAnAmplitudeThatOutlastsTheShake) {
  json shake = Obj("Shake", {0, 0, 50}, {{{"type", "ShakeLens"}, {"strength", 0.5}}});
  TrackGame g("shake", {Rig(), shake});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  g.SetStatus(Status::Move);
  g.Enter("Shake");
  EXPECT_FLOAT_EQ(rig.ShakeDuration, 2);
  EXPECT_FLOAT_EQ(rig.ShakeAmount, 0.5f);
  g.Seconds(1.0);
  // Entered again with about one second left: the duration is set back to 2, where adding would
  // give about 3.
  g.Enter("Shake");
  EXPECT_FLOAT_EQ(rig.ShakeDuration, 2) << "restarted, not added";
  g.Seconds(2.1);
  // The remaining time may run slightly below zero, so the test is "not above" and not equality.
  // The amplitude is not cleared with it.
  EXPECT_LE(rig.ShakeDuration, 0);
  EXPECT_FLOAT_EQ(rig.ShakeAmount, 0.5f) << "kept for later shakes";
}

// The same seed gives the same shake, frame by frame.
std::vector<glm::vec3> ShakenPath(uint32_t seed) {
  json shake = Obj("Shake", {0, 0, 50}, {{{"type", "ShakeLens"}, {"strength", 0.3}}});
  TrackGame g("shake-seed-" + std::to_string(seed), {Rig(), shake});
  // Seeding comes after the game is built, so random numbers drawn during the boot cannot shift
  // the sequence that the shake uses.
  vireon::TrackRandom::Seed(seed);
  g.SetStatus(Status::Move);
  g.Enter("Shake");
  std::vector<glm::vec3> path;
  for (int i = 0; i < 30; ++i) {
    g.Frames(1);
    path.push_back(RigOf(g).transform()->position());
  }
  return path;
}

TEST(ShakeLens, AFixedSeedRepeatsTheShakeExactly) {
  // Each path comes from a game of its own, and equal seeds must match exactly, with no tolerance.
  // The third seed guards against a shake that ignores the seed or does not move the rig at all.
  const auto a = ShakenPath(7), b = ShakenPath(7), c = ShakenPath(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(CameraController, DisablingTheRigStopsTweensOfItsTransform) {
  TrackGame g("cam-disable", {Rig()});
  ASSERT_TRUE(g.booted());
  CameraController& rig = RigOf(g);
  // The tween would last 5 s and no frame runs here, so it is certainly unfinished when the rig is
  // disabled. It ends because of the disabling, not by arriving.
  eng::DOMove(*rig.transform(), {100, 0, 0}, 5);
  EXPECT_TRUE(eng::TweenManager::Default().IsTweening(rig.transform()));
  rig.SetEnabled(false);
  EXPECT_FALSE(eng::TweenManager::Default().IsTweening(rig.transform()));
}

}  // namespace
