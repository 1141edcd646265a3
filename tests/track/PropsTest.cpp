// Track props and the scripted demonstration line.
#include <set>

#include <gtest/gtest.h>

#include "TrackGame.h"
#include "engine/io/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/level/track/Bounce.h"
#include "game/level/track/ChangColor.h"
#include "game/level/track/CloudProps.h"
#include "game/level/track/FlightProps.h"
#include "game/level/track/LineAnimation.h"
#include "game/level/track/TileCube.h"

using nlohmann::json;
using vireon::ChangColor;
using vireon::LineAnimation;
using Status = vireon::LineController::LineStatus;

namespace {

// Apart from the rounding table for TileCube::CountFor, the tests boot a whole headless game on a
// tiny JSON scene holding the prop under test. They send the prop a trigger entry through
// TrackGame::Enter or let it run by itself, advance frames or game time, and compare transforms,
// colours, line status or live tweens with values worked out by hand. The tween manager, game
// manager and random generator are process-wide, and building a TrackGame resets the tweens and
// the seed, so state is read only after construction. Tests assert booted() before they touch the
// objects of the scene.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// --- jump pad -----------------------------------------------------------------------------------

struct JumpCase {
  float heading;     // the line's Forward.y
  float jumpRotate;  // the pad's
  // True when exactly one OnChangeDirection call is expected, false when none is.
  bool turns;
};

// GoogleTest prints a failing parameter through this operator; without it the struct would show up
// as raw bytes.
std::ostream& operator<<(std::ostream& o, const JumpCase& c) {
  return o << "heading " << c.heading << ", pad " << c.jumpRotate;
}

class JumpPad : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpPad, TurnsOnlyWhenTheHeadingDiffersThenThrowsTheLineUp) {
  TrackGame g(
      "jump",
      {Obj("Pad", {0, 0, 30},
           {{{"type", "JumpTrigger"}, {"JumpPower", 7}, {"JumpRotate", GetParam().jumpRotate}}})});
  ASSERT_TRUE(g.booted());
  auto& line = g.line();
  // The heading is written straight into the line, so the table decides both numbers being
  // compared, this one and the pad's JumpRotate.
  line.mainObjects.Forward = {0, GetParam().heading, 0};
  int turns = 0;
  // Assigning replaces the handlers that were there, so an entry that turns the line only bumps
  // this counter.
  line.gameEvents.OnChangeDirection = {[&] { ++turns; }};
  // TrackGame builds the line's body kinematic, and this test never starts the line in the usual
  // way, so the body is released by hand before it is thrown.
  line.rigidbody->isKinematic = false;
  // From rest, the 7 expected below is JumpPower alone. No frame runs between the entry and the
  // check, so gravity has had no time to reduce it.
  line.rigidbody->velocity = {0, 0, 0};
  g.Enter("Pad");
  EXPECT_EQ(turns, GetParam().turns ? 1 : 0);
  EXPECT_EQ(line.lineStatus, Status::Fly);
  EXPECT_FLOAT_EQ(line.rigidbody->velocity.y, 7);
}

// Two rows with equal angles and two that differ in opposite directions: a turn depends on
// inequality, not on which angle is larger.
INSTANTIATE_TEST_SUITE_P(Headings, JumpPad,
                         ::testing::Values(JumpCase{90, 90, false}, JumpCase{0, 0, false},
                                           JumpCase{0, 90, true}, JumpCase{90, 0, true}));

// The crate has no LineController, so its entry must leave the player's line in the Idle status it
// booted with.
TEST(JumpTrigger, IgnoresObjectsWithoutALine) {
  TrackGame g("jump-other", {Obj("Pad", {0, 0, 30}, {{{"type", "JumpTrigger"}, {"JumpPower", 7}}}),
                             Obj("Crate", {5, 0, 5})});
  ASSERT_TRUE(g.booted());
  g.Enter("Pad", *g.Find("Crate"));
  EXPECT_EQ(g.line().lineStatus, Status::Idle);
}

TEST(Endding, GivesTheLineItsFinalHeading) {
  TrackGame g("endding", {Obj("End", {0, 0, 30}, {{{"type", "Endding"}, {"endAngle", 90}}})});
  ASSERT_TRUE(g.booted());
  g.SetStatus(Status::Move);
  // The heading has to arrive in two places: the Forward field the line steers by and the rotation
  // of its transform. The transform's angle gets a wider tolerance than the field.
  g.Enter("End");
  EXPECT_EQ(g.line().lineStatus, Status::Ending);
  EXPECT_FLOAT_EQ(g.line().mainObjects.Forward.y, 90);
  EXPECT_NEAR(g.line().transform()->eulerAngles().y, 90, 1e-3);
}

// --- colour changes
// -------------------------------------------------------------------------------

json Painted(const std::string& name, eng::Color now, json fields) {
  // The caller's fields are merged over the type, so an empty object gives a ChangColor that keeps
  // its defaults.
  json c = {{"type", "ChangColor"}};
  c.update(fields);
  return Obj(name, {10, 0, 10},
             {{{"type", "MeshRenderer"},
               {"material", "SharedWall"},
               {"color", {now.r, now.g, now.b, now.a}}},
              c});
}

// The new alpha of 1.000001 is a different float from 1, so this passes only if the colours are
// compared with a tolerance. A match must leave no trace: no list entry and no tween, not even one
// waiting out a delay.
TEST(ChangColor, TheSameColourDoesNothingAndIsNotListed) {
  TrackGame g("paint-same", {Painted("Wall", {1, 0, 0, 1}, {{"newColor", {1, 0, 0, 1.000001}}})});
  ASSERT_TRUE(g.booted());
  g.Enter("Wall");
  EXPECT_TRUE(g.gm().ChangColorList.empty());
  EXPECT_EQ(eng::TweenManager::Default().Count(), 0);
}

TEST(ChangColor, ChangesItsOwnMaterialAfterTheDelay) {
  // Other names the same material and also carries a ChangColor, but nothing enters it, so a
  // change of its colour could only come through the shared material.
  TrackGame g("paint", {Painted("Wall", {1, 0, 0, 1},
                                {{"newColor", {0, 0, 1, 1}}, {"Delay", 0.5}, {"Duration", 1}}),
                        Painted("Other", {1, 0, 0, 1}, json::object())});
  ASSERT_TRUE(g.booted());
  auto* paint = g.Get<ChangColor>("Wall");
  g.Enter("Wall");
  // The change is listed at the entry itself, while its 0.5 s delay is still running.
  ASSERT_EQ(g.gm().ChangColorList.size(), 1u);
  g.Seconds(0.4);
  EXPECT_EQ(paint->material->color(), eng::Color(1, 0, 0, 1)) << "still waiting";
  // Now 1.6 s after the entry, past the 0.5 s delay plus 1 s duration, so the colour must equal
  // the target exactly.
  g.Seconds(1.2);
  EXPECT_EQ(paint->material->color(), eng::Color(0, 0, 1, 1));
  EXPECT_EQ(g.Get<eng::MeshRenderer>("Other")->sharedMaterial()->color(), eng::Color(1, 0, 0, 1))
      << "an instance: objects sharing the material keep theirs";
}

// ResetAnim restores the colour and empties the list but leaves the pending change alone. Entry at
// 0 s, reset at 0.5 s, change from 1 s to 1.5 s, last look at 1.7 s.
TEST(ChangColor, ResetDuringTheDelayRestoresButTheChangeStillComes) {
  TrackGame g("paint-reset",
              {Painted("Wall", {1, 0, 0, 1},
                       {{"newColor", {0, 0, 1, 1}}, {"Delay", 1}, {"Duration", 0.5}})});
  ASSERT_TRUE(g.booted());
  auto* paint = g.Get<ChangColor>("Wall");
  // The reset must bring back red, not this green, so the colour to restore has to be remembered
  // before the entry.
  paint->material->SetColor({0, 1, 0, 1});  // something else drew on it meanwhile
  g.Enter("Wall");
  g.Seconds(0.5);
  g.gm().ResetAnim();
  EXPECT_EQ(paint->material->color(), eng::Color(1, 0, 0, 1));
  EXPECT_TRUE(g.gm().ChangColorList.empty());
  g.Seconds(1.2);
  EXPECT_EQ(paint->material->color(), eng::Color(0, 0, 1, 1));
}

struct SkinCase {
  // Written to UseSkin in the seeded player data, so the game boots with this skin already chosen.
  int skin;
  bool recolours;
};

std::ostream& operator<<(std::ostream& o, const SkinCase& c) {
  return o << "skin " << c.skin;
}

class LineColour : public ::testing::TestWithParam<SkinCase> {};

TEST_P(LineColour, RecoloursThePlainLineAndItsTailOnly) {
  TrackGame g("tailcolor-" + std::to_string(GetParam().skin),
              {Obj("Tint", {0, 0, 30}, {{{"type", "TailColor"}, {"color", {0, 1, 0, 1}}}})},
              {.skin = GetParam().skin});
  ASSERT_TRUE(g.booted());
  auto& line = g.line();
  // Both colours are copied before the entry, because the skins that ignore the tint are checked
  // against their own earlier values.
  const eng::Color head = g.Get<eng::MeshRenderer>("Line")->sharedMaterial()->color();
  const eng::Color tail2 =
      line.mainObjects.Tail2->GetComponent<eng::MeshRenderer>()->sharedMaterial()->color();
  g.Enter("Tint");
  // The comparisons with green below are exact, so a gradual change must have finished by now.
  g.Seconds(0.6);
  const eng::Color green{0, 1, 0, 1};
  auto shared = [](eng::GameObject* go) {
    return go->GetComponent<eng::MeshRenderer>()->sharedMaterial()->color();
  };
  if (GetParam().recolours) {
    EXPECT_EQ(shared(g.Find("Line")), green);
    EXPECT_EQ(line.mainObjects.TailColor, green);
    EXPECT_EQ(shared(line.mainObjects.Tail.get()), green);
    EXPECT_EQ(shared(line.mainObjects.Tail2.get()), green) << "the template the plain skin lays";
  } else {
    EXPECT_EQ(shared(g.Find("Line")), head);
    EXPECT_EQ(shared(line.mainObjects.Tail2.get()), tail2);
    // The old TailColor is not recorded, so this only shows that the tint did not reach it.
    EXPECT_NE(line.mainObjects.TailColor, green);
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, LineColour,
                         ::testing::Values(SkinCase{0, true}, SkinCase{3, false},
                                           SkinCase{5, false}));

// --- moving props --------------------------------------------------------------------------------

TEST(FlightProps, AOneOffFlightReturnsToItsStart) {
  // With IsLoop false the bird waits for an entry. It then covers 10 units along z in 1 s: from z
  // = 3 it is at 8 after 0.5 s and back at 3 once the second is over.
  TrackGame g("flight-once", {Obj("Bird", {1, 2, 3},
                                  {{{"type", "FlightProps"},
                                    {"IsLoop", false},
                                    {"duration", 1},
                                    {"AddPosition", {0, 0, 10}}}})});
  ASSERT_TRUE(g.booted());
  auto* bird = g.Find("Bird");
  g.Seconds(1.5);
  ExpectVec(bird->transform().localPosition(), {1, 2, 3}, 1e-5, "no flight before an entry");
  g.Enter("Bird");
  g.Seconds(0.5);
  // The tolerance of 0.2 allows for one frame of travel, 10 / 60 or about 0.17 units.
  ExpectVec(bird->transform().localPosition(), {1, 2, 8}, 0.2f, "half way, linear");
  g.Seconds(0.6);
  ExpectVec(bird->transform().localPosition(), {1, 2, 3}, 1e-5, "back at the start");
  g.Seconds(1.0);
  ExpectVec(bird->transform().localPosition(), {1, 2, 3}, 1e-5, "and stays");
}

// IsLoop is left out of the scene, and the bird flies without an entry. After 0.45 s it should be
// near z = 3 + 4.5 = 7.5, and one full period later near there again.
TEST(FlightProps, ALoopingFlightJumpsBackAndFliesAgain) {
  TrackGame g("flight-loop",
              {Obj("Bird", {1, 2, 3},
                   {{{"type", "FlightProps"}, {"duration", 1}, {"AddPosition", {0, 0, 10}}}})});
  ASSERT_TRUE(g.booted());
  auto* bird = g.Find("Bird");
  g.Seconds(0.45);
  const float first = bird->transform().localPosition().z;
  EXPECT_GT(first, 6.5f);
  g.Seconds(1.0);
  EXPECT_NEAR(bird->transform().localPosition().z, first, 0.3f)
      << "the same point of the next flight";
  g.Enter("Bird");  // an entry starts a flight over, it adds no second loop
  g.Seconds(5.0);
  // Five more periods have passed, so a second loop started by the entry would still be counted
  // here.
  EXPECT_EQ(eng::TweenManager::Default().Count(), 1);
}

TEST(CloudProps, DriftsUpAndDownAfterAWholeSecondsWait) {
  TrackGame g("cloud", {Obj("Cloud", {0, 5, 0}, {{{"type", "CloudProps"}, {"Range", 2}}})});
  ASSERT_TRUE(g.booted());
  auto* cloud = g.Get<vireon::CloudProps>("Cloud");
  // The wait is drawn at random, so it is read from the component and the times below are built on
  // it.
  const int wait = cloud->startDelay();
  EXPECT_GE(wait, 0);
  EXPECT_LE(wait, 2);
  // The constructor already ran one frame after boot, so one frame is taken off. With a wait of 1
  // the check falls 3 s after the start, when y should be 5 + Range = 7.
  g.Seconds(wait + 2.0 - 1.0 / 60);
  EXPECT_NEAR(cloud->transform()->localPosition().y, 7, 1e-3) << "top after 2 s";
  g.Seconds(2.0);
  EXPECT_NEAR(cloud->transform()->localPosition().y, 5, 1e-3) << "bottom 2 s later";
}

// Counts the children h0 to h(n-1) of the group that have a live tween, and reports on the last
// one through lastHops. The children must exist under those names, and lastHops stays untouched
// when n is 0.
int Hopping(TrackGame& g, const std::string& group, int n, int* lastHops) {
  int hopping = 0;
  for (int i = 0; i < n; ++i) {
    auto* child = &g.Find(group + "/h" + std::to_string(i))->transform();
    // Tweens are looked up by the transform they move, so the address of the child's own transform
    // is the key.
    const bool hops = eng::TweenManager::Default().IsTweening(child);
    hopping += hops;
    if (i == n - 1) *lastHops = hops;
  }
  return hopping;
}

struct BounceCase {
  int children;
  int hopping;
  // Whether the child with the highest index is among the hoppers.
  bool lastHops;
};

std::ostream& operator<<(std::ostream& o, const BounceCase& c) {
  return o << c.children << " children";
}

class BounceGroup : public ::testing::TestWithParam<BounceCase> {};

TEST_P(BounceGroup, HopsAtMostSixtyAndTheLastChildOnlyWhenAllDo) {
  json kids = json::array();
  for (int i = 0; i < GetParam().children; ++i)
    kids.push_back(Obj("h" + std::to_string(i), {float(i), 0, 0}));
  TrackGame g("bounce-" + std::to_string(GetParam().children),
              {Obj("Hoppers", {0, 0, 50}, {{{"type", "Bounce"}, {"jumpPower", 2}}}, kids)});
  ASSERT_TRUE(g.booted());
  int last = -1;
  // No frame is run first: the hoppers are already chosen when the constructor returns.
  EXPECT_EQ(Hopping(g, "Hoppers", GetParam().children, &last), GetParam().hopping);
  EXPECT_EQ(last != 0, GetParam().lastHops);
  // A hop leaves the ground and comes back to the same place.
  float top = 0;
  // One second of frames, sampled one by one, because a single look could find h0 on the ground.
  // With 90 children this relies on the default seed picking h0; with 61 the sixty hoppers are h0
  // to h59.
  for (int f = 0; f < 60; ++f) {
    g.Frames(1);
    top = std::max(top, g.Find("Hoppers/h0")->transform().localPosition().y);
  }
  EXPECT_GT(top, 1.0f);
  // jumpPower is 2 and the child starts at y = 0, so 2 is the height limit, plus a little
  // rounding.
  EXPECT_LE(top, 2.0f + 1e-4);
  g.Get<vireon::Bounce>("Hoppers")->SetEnabled(false);
  EXPECT_FALSE(g.Get<vireon::Bounce>("Hoppers")->tween.IsActive()) << "the last loop stops";
}

// 60 and 61 sit on either side of the limit: at 60 the last child still hops, at 61 it is the one
// left out.
INSTANTIATE_TEST_SUITE_P(Sizes, BounceGroup,
                         ::testing::Values(BounceCase{1, 1, true}, BounceCase{10, 10, true},
                                           BounceCase{60, 60, true}, BounceCase{61, 60, false},
                                           BounceCase{90, 60, false}));

TEST(Bounce, TheSameSeedPicksTheSameHoppers) {
  auto picks = [](uint32_t seed) {
    json kids = json::array();
    // Eighty children exceed the limit of sixty, so there is a real choice to make. With sixty or
    // fewer all would hop and every seed would give the same set.
    for (int i = 0; i < 80; ++i) kids.push_back(Obj("h" + std::to_string(i)));
    // The seed goes through beforeScene because the constructor first sets the default seed
    // itself. Seeding before this line would be overwritten, and seeding after it would come too
    // late for the choice.
    TrackGame g("bounce-seed-" + std::to_string(seed),
                {Obj("Hoppers", {0, 0, 50}, {{{"type", "Bounce"}}}, kids)},
                {.beforeScene = [seed] { vireon::TrackRandom::Seed(seed); }});
    std::set<int> out;
    for (int i = 0; i < 80; ++i)
      if (eng::TweenManager::Default().IsTweening(
              &g.Find("Hoppers/h" + std::to_string(i))->transform()))
        out.insert(i);
    return out;
  };
  EXPECT_EQ(picks(3), picks(3));
  EXPECT_NE(picks(3), picks(4));
}

// --- floor tiler ---------------------------------------------------------------------------------

TEST(TileCube, ScaleFiveMakesNineCubesOneAndAHalfApart) {
  json tiler = Obj("Tiler", {10, 3, 20}, {{{"type", "TileCube"}}});
  // Obj writes only a position, so the scale is added to the JSON afterwards.
  tiler["scale"] = {5, 1, 5};
  TrackGame g("tiler", {tiler});
  ASSERT_TRUE(g.booted());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The name is the two indices run together, x first: cube12 is i = 1, j = 2.
      auto* cube = g.Find("cube" + std::to_string(i) + std::to_string(j));
      ASSERT_NE(cube, nullptr) << i << j;
      EXPECT_EQ(cube->transform().parent(), nullptr);
      // Cubes stand at x = 8, 9.5, 11 and z = 18, 19.5, 21, starting 2 units before the tiler at
      // (10, 20). Their y is 0 although the tiler stands at 3.
      ExpectVec(cube->transform().position(), {8 + 1.5f * i, 0, 18 + 1.5f * j}, 1e-5, cube->name());
      EXPECT_NE(cube->GetComponent<eng::MeshRenderer>(), nullptr);
    }
  // The next name in each direction is missing, which limits the grid to three by three.
  EXPECT_EQ(g.Find("cube03"), nullptr);
  EXPECT_EQ(g.Find("cube30"), nullptr);
}

struct TileCase {
  float scale;
  int perSide;
};

std::ostream& operator<<(std::ostream& o, const TileCase& c) {
  return o << "scale " << c.scale;
}

class TileCount : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileCount, RoundsHalvesToEven) {
  // CountFor needs no scene and gives the cubes along one side, so the 3 for scale 5 stands for
  // nine cubes in the test above.
  EXPECT_EQ(vireon::TileCube::CountFor(GetParam().scale), GetParam().perSide);
}

// Very small scales are part of the table: 0.5 and 0.2 both give no cubes rather than one or a
// negative count.
INSTANTIATE_TEST_SUITE_P(Scales, TileCount,
                         ::testing::Values(TileCase{5, 3}, TileCase{0.5f, 0}, TileCase{0.2f, 0},
                                           TileCase{2.75f, 2}, TileCase{5.75f, 4}, TileCase{2, 1}));

// --- demonstration line --------------------------------------------------------------------------

json DemoScene(json triggerFields) {
  // Objects refer to each other by id, 7002 to 7005, so an id changed here must change in the
  // matching object as well.
  json demo = Obj("Line2", {-10, 0.5, 0},
                  {{{"type", "LineAnimation"},
                    {"Tail", 7002},
                    {"LineTails", 7003},
                    {"LineReviePoint", 7004},
                    {"LineSpeed", 1}}});
  json tail = Obj("DemoTail", {0, -50, 0});
  tail["id"] = 7002;
  tail["active"] = false;
  // A z scale of 0 gives the tail no length at first; it grows along z as the line runs.
  tail["scale"] = {0.9, 0.9, 0};
  json tails = Obj("rootTail2");
  tails["id"] = 7003;
  json point = Obj("RevivePoint", {-10, 0.5, 40});
  point["id"] = 7004;
  point["active"] = false;
  json trig = {{"type", "LineAnimationTrigger"}, {"LineAnimation", 7005}};
  // The caller's fields, such as LineDir or HideLine, are merged into the trigger.
  trig.update(triggerFields);
  // Set before the array below copies demo, since the trigger finds its line by this id.
  demo["id"] = 7005;
  return json::array({demo, tail, tails, point, Obj("DemoStart", {0, 0, 10}, {trig})});
}

struct DirCase {
  glm::vec3 dir;
  float heading;
};

std::ostream& operator<<(std::ostream& o, const DirCase& c) {
  return o << "LineDir (" << c.dir.x << ", " << c.dir.y << ", " << c.dir.z << ")";
}

class DemoStart : public ::testing::TestWithParam<DirCase> {};

TEST_P(DemoStart, ThePlayersLineSetsItRunningAlongItsHeading) {
  const glm::vec3 d = GetParam().dir;
  TrackGame g("demo-start", DemoScene({{"LineDir", {d.x, d.y, d.z}}}));
  ASSERT_TRUE(g.booted());
  auto* demo = g.Get<LineAnimation>("Line2");
  g.Enter("DemoStart");
  EXPECT_EQ(demo->LineStatus, Status::Move);
  // In the table a non-zero LineDir gives 90 whether the value sits in z or y, and a zero one
  // gives 0.
  EXPECT_EQ(demo->Forward, glm::vec3(0, GetParam().heading, 0));
  ASSERT_TRUE(demo->LineBody);
  // The segment is called Tail although its template is DemoTail, and it hangs under the object
  // named by LineTails.
  EXPECT_EQ(demo->LineBody->name(), "Tail");
  EXPECT_EQ(demo->LineBody->transform().parent(), &g.Find("rootTail2")->transform());
  // Speed: the player's Speed (2) times LineSpeed (1), tail growing behind it.
  const glm::vec3 from = demo->transform()->position();
  g.Seconds(1.0);
  EXPECT_NEAR(glm::length(demo->transform()->position() - from), 2.0f, 0.05f);
  EXPECT_NEAR(demo->LineBody->transform().localScale().z, 2.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Dirs, DemoStart,
                         ::testing::Values(DirCase{{0, 0, 0}, 0}, DirCase{{0, 0, 5}, 90},
                                           DirCase{{0, 90, 0}, 90}));

// The same trigger serves both ends: the player's line entering it starts the demonstration line,
// and the demonstration line entering it stops that line. HideLine also switches off the root of
// the tail.
TEST(LineAnimation, ArrivingStopsAndMayHideIt) {
  TrackGame g("demo-stop", DemoScene({{"HideLine", true}}));
  ASSERT_TRUE(g.booted());
  auto* demo = g.Get<LineAnimation>("Line2");
  g.Enter("DemoStart");
  g.Enter("DemoStart", *g.Find("Line2"));
  EXPECT_EQ(demo->LineStatus, Status::Idle);
  EXPECT_FALSE(demo->gameObject()->activeSelf());
  EXPECT_FALSE(g.Find("rootTail2")->activeSelf());
}

TEST(LineAnimation, GameResumePutsItBackAtTheRevivePoint) {
  TrackGame g("demo-resume", DemoScene(json::object()));
  ASSERT_TRUE(g.booted());
  auto* demo = g.Get<LineAnimation>("Line2");
  g.Enter("DemoStart");
  g.Seconds(0.5);
  // A turn starts a second tail segment, so the resume has more than one to clear away.
  demo->ChangeDirection();
  g.Seconds(0.5);
  ASSERT_EQ(g.Find("rootTail2")->transform().childCount(), 2);
  // Posted as a scene event, so the line has to be subscribed to it; nothing calls the line
  // directly.
  vireon::EventManager<vireon::GameSceneEvent, bool>::PostNotification(
      vireon::GameSceneEvent::GameResume, nullptr, false);
  EXPECT_EQ(demo->LineStatus, Status::Idle);
  ExpectVec(demo->transform()->position(), {-10, 0.5, 40}, 1e-5, "at the revive point");
  EXPECT_TRUE(g.Find("RevivePoint")->activeSelf());
  // The segments are counted one frame later, which gives their removal time to take effect.
  g.Frames(1);
  EXPECT_EQ(g.Find("rootTail2")->transform().childCount(), 0) << "tail segments gone";
  const glm::vec3 still = demo->transform()->position();
  g.Seconds(0.5);
  ExpectVec(demo->transform()->position(), still, 1e-6, "standing");
}

}  // namespace

namespace {

TEST(TileCube, AHugeScaleIsCappedWithALogLine) {
  json tiler = Obj("Tiler", {0, 0, 0}, {{{"type", "TileCube"}}});
  tiler["scale"] = {100000, 1, 100000};
  TrackGame g("tiler-huge", {tiler});
  ASSERT_TRUE(g.booted());
  // The grid stops at 64 per side, so the last indices are 63 and 63. Because of that cap this
  // name cannot be read as any other pair of indices.
  EXPECT_NE(g.Find("cube6363"), nullptr);
  EXPECT_EQ(g.Find("cube6364"), nullptr);
  bool logged = false;
  // The log line must name the tiler, so whoever edits the level can find the object.
  for (const auto& l : eng::log::Recent())
    if (l.find("TileCube 'Tiler'") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

}  // namespace
