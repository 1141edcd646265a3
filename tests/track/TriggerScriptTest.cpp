// Track trigger animations: every kind's motion, its default duration and its reset; the
// staggered groups against the line's state; the auto-turn markers.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "TrackGame.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Ease.h"
#include "game/level/track/LineAnimation.h"
#include "game/level/track/TriggerScript.h"

using nlohmann::json;
using vireon::LineController;
using vireon::TriggerScript;
using Status = LineController::LineStatus;

namespace {

// Checks that TriggerScript takes its motion from the name of its object, plays it when a line
// enters, and undoes it, or leaves it, on reset. Small builders assemble JSON scenes, TrackGame
// boots them, and Enter sends the trigger message without needing a collider. The Kinds table
// feeds one parameterised test with a scene and two checks per name, so object names here are
// input and not labels. The remaining tests pin down timing, the moment the line's status is read,
// collider toggles and the taper markers that turn a line. Times are game time at 60 frames a
// second.
json Trigger(const std::string& name, glm::vec3 pos, json children = json::array(),
             json extra = json::array(), json fields = json::object()) {
  json ts = {{"type", "TriggerScript"}};
  // Fields from the caller are merged last, so a test can set Duration, Dis or isColliderDestroy.
  ts.update(fields);
  json comps = json::array({ts});
  // AsList also accepts a single component object, which a braced list can turn into depending on
  // the compiler.
  for (auto& c : AsList(std::move(extra))) comps.push_back(c);
  return Obj(name, pos, comps, children);
}

// Adds scale and rotation, in Euler degrees, to what Obj writes. All are local to the trigger the
// child is placed under.
json Child(const std::string& name, glm::vec3 pos, glm::vec3 scale = glm::vec3(1),
           glm::vec3 rot = glm::vec3(0), json comps = json::array()) {
  json o = Obj(name, pos, comps);
  o["scale"] = {scale.x, scale.y, scale.z};
  o["rotation"] = {rot.x, rot.y, rot.z};
  return o;
}

// The children are named c0, c1 and so on and all share one place, so any difference between them
// afterwards comes from their index.
json Children(int n, glm::vec3 pos, glm::vec3 scale = glm::vec3(1)) {
  json out = json::array();
  for (int i = 0; i < n; ++i) out.push_back(Child("c" + std::to_string(i), pos, scale));
  return out;
}

// An animator whose states are Idle and `state`; `state` lifts the object to y = 5 in 1 s.
json AnimatorWith(const std::string& state) {
  // Each key is a time followed by x, y, z. The curve sets the whole local position, so an object
  // at (5, 0, 5) ends at (0, 5, 0) and not 5 above its start.
  json controller = {{"clips",
                      {{{"name", state},
                        {"length", 1},
                        {"curves",
                         {{{"path", ""},
                           {"property", "localPosition"},
                           {"keys", {{0, 0, 0, 0}, {1, 0, 5, 0}}}}}}}}},
                     {"states", {{{"name", "Idle"}}, {{"name", state}, {"clip", state}}}}};
  // The controller is stored as a string holding JSON, hence the dump.
  return {{"type", "Animator"}, {"controller", controller.dump()}};
}

glm::vec3 LocalPos(TrackGame& g, const std::string& path) {
  return g.Find(path)->transform().localPosition();
}

void ExpectVec(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

using Check = std::function<void(TrackGame&)>;

struct KindCase {
  // Becomes the suffix of the test name, so it must be unique and use only letters, digits and
  // underscores.
  const char* label;
  const char* path;  // the trigger's object path
  // The value expected in Duration when the scene gives none.
  float defaultDuration;
  json scene;      // the trigger (and whatever holds it)
  Check moved;     // after the motion has run its course
  Check wasReset;  // right after reset (and 1 s more for kinds that tween back)
};

std::ostream& operator<<(std::ostream& o, const KindCase& c) {
  return o << c.label;
}

std::vector<KindCase> Kinds() {
  std::vector<KindCase> k;
  // The pillar rises to y = 0 and the drop below falls to y = 0, so for both the authored height
  // is only the starting point.
  k.push_back({"pillar", "pillarTrigger", 2, Trigger("pillarTrigger", {5, -3, 5}),
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "pillarTrigger"), {5, 0, 5}, "risen");
               },
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "pillarTrigger"), {5, -3, 5}, "back");
               }});
  k.push_back({"drop", "DropTrigger", 2, Trigger("DropTrigger", {5, 4, 5}),
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "DropTrigger"), {5, 0, 5}, "dropped");
               },
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "DropTrigger"), {5, 4, 5}, "back");
               }});
  {
    json h = Trigger("hillside", {5, 0, 5});
    // The rise is half the object's own height: a y scale of 4 lifts it by 2.
    h["scale"] = {1, 4, 1};
    k.push_back({"hillside", "hillside", 2, h,
                 [](TrackGame& g) {
                   ExpectVec(LocalPos(g, "hillside"), {5, 2, 5}, "half up");
                 },
                 [](TrackGame& g) {
                   ExpectVec(LocalPos(g, "hillside"), {5, 0, 5}, "back");
                 }});
  }
  // This one moves relative to its start, from y = 1 to 3, and takes 1 s by default.
  k.push_back({"whau", "whau", 1, Trigger("whau", {5, 1, 5}),
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "whau"), {5, 3, 5}, "up 2");
               },
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "whau"), {5, 1, 5}, "back");
               }});
  // The trigger moves its parent, so it needs one; the checks read Holder and not the trigger.
  k.push_back({"decline", "Holder/decline", 0.5f,
               Obj("Holder", {5, 0, 5}, json::array(), {Trigger("decline", {0, 0, 0})}),
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "Holder"), {5, -9.5f, 5}, "sunk");
               },
               // Only stopped: the parent stays down.
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "Holder"), {5, -9.5f, 5}, "stays");
               }});
  // The authored child scale is the target. Reset shrinks the child to 0, ready to grow again.
  k.push_back({"scaleNode", "scaleNode", 0.5f,
               Trigger("scaleNode", {5, 0, 5}, {Child("Node", {0, 0, 0}, {2, 2, 2})}),
               [](TrackGame& g) {
                 ExpectVec(g.Find("scaleNode/Node")->transform().localScale(), {2, 2, 2}, "grown");
               },
               [](TrackGame& g) {
                 ExpectVec(g.Find("scaleNode/Node")->transform().localScale(), {0, 0, 0}, "hidden");
               }});
  // The tile starts at -90 degrees about x, which reads back as 270.
  k.push_back(
      {"FloorRotate", "FloorRotate", 0.5f,
       Trigger("FloorRotate", {5, 0, 5}, {Child("Tile", {0, 0, 0}, {1, 1, 1}, {-90, 0, 0})}),
       [](TrackGame& g) {
         ExpectVec(g.Find("FloorRotate/Tile")->transform().localEulerAngles(), {0, 0, 0}, "flat");
       },
       [](TrackGame& g) {
         ExpectVec(g.Find("FloorRotate/Tile")->transform().localEulerAngles(), {270, 0, 0},
                   "tipped again");
       }});
  k.push_back({"bridge", "bridge", 0.5f, Trigger("bridge", {5, 0, 5}, Children(3, {0, -5, 0})),
               [](TrackGame& g) {
                 for (int i = 0; i < 3; ++i)
                   ExpectVec(LocalPos(g, "bridge/c" + std::to_string(i)), {0, 0, 0}, "lowered");
               },
               [](TrackGame& g) {
                 for (int i = 0; i < 3; ++i)
                   ExpectVec(LocalPos(g, "bridge/c" + std::to_string(i)), {0, -5, 0}, "back");
               }});
  // Both names end in the same pose and differ only in their curve, which AssemblyEase checks.
  for (const char* name : {"floor_zero2", "floor_zero"}) {
    json kids = json::array({Child("a", {1, 2, 3}, {1, 1, 1}, {10, 20, 30}),
                             Child("b", {-2, 1, 0}, {1, 1, 1}, {0, 45, 0})});
    // Copied into a string that the lambdas capture by value, because they run long after this
    // loop has ended.
    const std::string n = name;
    k.push_back({name, name, 0.5f, Trigger(n, {5, 0, 5}, kids),
                 [n](TrackGame& g) {
                   for (const char* c : {"/a", "/b"}) {
                     ExpectVec(LocalPos(g, n + c), {0, 0, 0}, "assembled");
                     const glm::quat q = g.Find(n + c)->transform().localRotation();
                     // A quaternion and its negative are the same rotation, so the size of w is
                     // compared, not its sign.
                     EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-4) << "straight";
                   }
                 },
                 [n](TrackGame& g) {
                   ExpectVec(LocalPos(g, n + "/a"), {1, 2, 3}, "scattered again");
                   ExpectVec(LocalPos(g, n + "/b"), {-2, 1, 0}, "scattered again");
                 }});
  }
  // Reset subtracts Dis, 2 by default, from where a cube stands. A cube that has risen to 0 lands
  // back on its start at -2.
  k.push_back({"cubeGroup", "cubeGroup", 0.5f,
               Trigger("cubeGroup", {5, 0, 5}, Children(3, {0, -2, 0})),
               [](TrackGame& g) {
                 for (int i = 0; i < 3; ++i)
                   ExpectVec(LocalPos(g, "cubeGroup/c" + std::to_string(i)), {0, 0, 0}, "up");
               },
               [](TrackGame& g) {
                 EXPECT_EQ(g.Get<TriggerScript>("cubeGroup")->Dis, 2.0f);
                 for (int i = 0; i < 3; ++i)
                   ExpectVec(LocalPos(g, "cubeGroup/c" + std::to_string(i)), {0, -2, 0}, "down 2");
               }});
  // From z = 1 the cubes slide 8 units, back to -7 for even indices and on to 9 for odd ones.
  k.push_back({"cubeGroup2", "cubeGroup2", 0.5f,
               Trigger("cubeGroup2", {5, 0, 5}, Children(3, {0, 0, 1})),
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "cubeGroup2/c0"), {0, 0, -7}, "even slides back");
                 ExpectVec(LocalPos(g, "cubeGroup2/c1"), {0, 0, 9}, "odd slides on");
                 ExpectVec(LocalPos(g, "cubeGroup2/c2"), {0, 0, -7}, "even slides back");
               },
               // Its name contains "cubeGroup": reset lowers the cubes where they stand.
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "cubeGroup2/c0"), {0, -2, -7}, "lowered");
                 ExpectVec(LocalPos(g, "cubeGroup2/c1"), {0, -2, 9}, "lowered");
               }});
  // After reset only the position is compared, so this row makes no claim about the scale.
  k.push_back({"scaleGroup", "scaleGroup", 0.5f,
               Trigger("scaleGroup", {5, 0, 5}, Children(2, {0, 1, 0}, {1, 2, 1})),
               [](TrackGame& g) {
                 for (const char* c : {"scaleGroup/c0", "scaleGroup/c1"})
                   ExpectVec(g.Find(c)->transform().localScale(), {1, 2, 1}, "grown");
               },
               [](TrackGame& g) {
                 for (const char* c : {"scaleGroup/c0", "scaleGroup/c1"})
                   ExpectVec(LocalPos(g, c), {0, 1, 0}, "in place");
               }});
  // Both targets differ from the start: the entry lifts the children to y = 1, and reset tweens
  // them to y = 3, their own y scale.
  k.push_back({"DropGroup", "DropGroup", 0.5f,
               Trigger("DropGroup", {5, 0, 5}, Children(2, {0, 0, 0}, {1, 3, 1})),
               [](TrackGame& g) {
                 for (const char* c : {"DropGroup/c0", "DropGroup/c1"})
                   ExpectVec(LocalPos(g, c), {0, 1, 0}, "lifted");
               },
               [](TrackGame& g) {
                 for (const char* c : {"DropGroup/c0", "DropGroup/c1"})
                   ExpectVec(LocalPos(g, c), {0, 3, 0}, "at its own height");
               }});
  {
    json petals = json::array();
    // Each child's animator has a state named after the child, which is how the trigger knows what
    // to play on each.
    for (const char* p : {"Petal", "Bud"})
      petals.push_back(Child(p, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {AnimatorWith(p)}));
    k.push_back({"flowerGroup", "flowerGroup", 0.5f, Trigger("flowerGroup", {5, 0, 5}, petals),
                 [](TrackGame& g) {
                   EXPECT_EQ(g.Get<eng::Animator>("flowerGroup/Petal")->currentState(), "Petal");
                   EXPECT_EQ(g.Get<eng::Animator>("flowerGroup/Bud")->currentState(), "Bud");
                 },
                 [](TrackGame& g) {
                   EXPECT_EQ(g.Get<eng::Animator>("flowerGroup/Petal")->currentState(), "Idle");
                   EXPECT_EQ(g.Get<eng::Animator>("flowerGroup/Bud")->currentState(), "Idle");
                 }});
  }
  // The name gate matches none of the motions above; the object's own animator plays the state of
  // the same name. Duration stays 0 here.
  k.push_back(
      {"animated", "gate", 0, Trigger("gate", {5, 0, 5}, json::array(), {AnimatorWith("gate")}),
       [](TrackGame& g) { EXPECT_EQ(g.Get<eng::Animator>("gate")->currentState(), "gate"); },
       [](TrackGame& g) { EXPECT_EQ(g.Get<eng::Animator>("gate")->currentState(), "Idle"); }});
  // The clip carries the object away from (5, 0, 5), so reset must restore the position itself.
  // The animator stays in its build state.
  k.push_back({"build", "build", 0,
               Trigger("build", {5, 0, 5}, json::array(), {AnimatorWith("build")}),
               [](TrackGame& g) {
                 ExpectVec(LocalPos(g, "build"), {0, 5, 0}, "built up");
               },
               [](TrackGame& g) {
                 // Put back where it stood, not sent to "Idle".
                 ExpectVec(LocalPos(g, "build"), {5, 0, 5}, "back");
                 EXPECT_EQ(g.Get<eng::Animator>("build")->currentState(), "build");
               }});
  return k;
}

class TriggerKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(TriggerKinds, MovesWithItsDefaultDurationAndResets) {
  const KindCase& c = GetParam();
  TrackGame g(std::string("kind-") + c.label, json::array({c.scene}));
  ASSERT_TRUE(g.booted());
  auto* ts = g.Get<TriggerScript>(c.path);
  ASSERT_NE(ts, nullptr);
  // Some kinds read the line's status when a step is due and skip the step unless the line is
  // running.
  g.SetStatus(Status::Move);
  g.Enter(c.path);
  EXPECT_FLOAT_EQ(ts->Duration, c.defaultDuration) << "the kind's default stays in the field";
  ASSERT_EQ(g.gm().TriggerScriptList.size(), 1u);
  EXPECT_EQ(g.gm().TriggerScriptList[0].get(), ts);
  // Long enough for the slowest rows: the 2 s defaults, and three cubes 0.5 s apart.
  g.Seconds(3.0);
  c.moved(g);
  ts->reset();
  // DropGroup tweens to its reset pose; the other kinds are checked with no frame in between, so
  // their reset must act at once.
  if (std::string(c.label) == "DropGroup") g.Seconds(1.0);
  c.wasReset(g);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriggerKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.label); });

// "_zero2" is tested before "_zero": its name contains both, and it gets the plain ease.
struct EaseCase {
  const char* name;
  eng::Ease ease;
};

std::ostream& operator<<(std::ostream& o, const EaseCase& c) {
  return o << c.name;
}

class AssemblyEase : public ::testing::TestWithParam<EaseCase> {};

TEST_P(AssemblyEase, ChildrenFollowTheirKindsCurve) {
  const EaseCase& c = GetParam();
  TrackGame g(std::string("ease-") + c.name,
              {Trigger(c.name, {5, 0, 5}, {Child("a", {0, 10, 0})})});
  ASSERT_TRUE(g.booted());
  g.Enter(c.name);
  g.Frames(15);  // a quarter of a second: half of the default 0.5 s
  const float y = LocalPos(g, std::string(c.name) + "/a").y;
  // The child falls from y = 10 to 0. OutQuad is at 0.75 half way, giving 2.5; OutBack has already
  // passed its end there, so y is below 0 and the two curves cannot be confused.
  EXPECT_NEAR(y, 10.0f * (1.0f - eng::Evaluate(c.ease, 0.5f)), 0.05f);
}

// The names begin with road, so the ending has to be found anywhere in the name. The middle row
// holds both endings.
INSTANTIATE_TEST_SUITE_P(Names, AssemblyEase,
                         ::testing::Values(EaseCase{"road_zero2", eng::Ease::OutQuad},
                                           EaseCase{"road_zero2_zero", eng::Ease::OutQuad},
                                           EaseCase{"road_zero", eng::Ease::OutBack}));

// With twenty children the first fifteen take the default 0.5 s and the last five take 1.5 s. The
// two looks, at 0.52 s and 1.52 s, fall just after each group should have arrived.
TEST(TriggerScript, BridgeOfTwentyLowersItsLastFiveASecondLater) {
  TrackGame g("bridge20", {Trigger("bridge", {5, 0, 5}, Children(20, {0, -4, 0}))});
  ASSERT_TRUE(g.booted());
  g.Enter("bridge");
  g.Seconds(0.52);
  for (int i = 0; i < 20; ++i) {
    const float y = LocalPos(g, "bridge/c" + std::to_string(i)).y;
    if (i < 15)
      EXPECT_NEAR(y, 0.0f, 1e-4) << i;
    else
      EXPECT_LT(y, -0.5f) << i << " takes 1.5 s";
  }
  g.Seconds(1.0);
  for (int i = 15; i < 20; ++i) EXPECT_NEAR(LocalPos(g, "bridge/c" + std::to_string(i)).y, 0, 1e-4);
}

TEST(TriggerScript, CubeStepsCheckTheLineWhenTheirWaitEnds) {
  // Five cubes 0.5 s apart. The line dies at 0.6 s and runs again from 1.2 s: the cubes whose
  // waits end at 1.0 s (while it stands) stay down, those at 1.5 s and 2.0 s still rise.
  TrackGame g("cubes-death", {Trigger("cubeGroup", {5, 0, 5}, Children(5, {0, -2, 0}))});
  ASSERT_TRUE(g.booted());
  g.SetStatus(Status::Move);
  g.Enter("cubeGroup");
  // Cube 1 began to rise at 0.5 s and is still moving when the line stops. It is expected to
  // finish, so the status matters only when a wait ends and not during the motion.
  g.Seconds(0.6);
  g.SetStatus(Status::Idle);
  g.Seconds(0.6);
  g.SetStatus(Status::Move);
  // Reaches 2.7 s in all, past the last cube's start at 2.0 s and its 0.5 s rise.
  g.Seconds(1.5);
  // Only cube 2 stays down: its wait ended at 1.0 s, while the line was Idle.
  const float want[] = {0, 0, -2, 0, 0};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(LocalPos(g, "cubeGroup/c" + std::to_string(i)).y, want[i], 1e-4) << i;
}

TEST(TriggerScript, ResetLowersCubesFromWhereTheyWereCaught) {
  TrackGame g("cubes-half", {Trigger("cubeGroup", {5, 0, 5}, Children(1, {0, -2, 0}))});
  ASSERT_TRUE(g.booted());
  g.SetStatus(Status::Move);
  g.Enter("cubeGroup");
  // A quarter of a second, half way through the 0.5 s rise.
  g.Frames(15);
  const float caught = LocalPos(g, "cubeGroup/c0").y;
  ASSERT_GT(caught, -2.0f);
  ASSERT_LT(caught, 0.0f);
  g.Get<TriggerScript>("cubeGroup")->reset();
  g.Seconds(1.0);
  // The drop is measured from the caught height: a cube caught at -0.5 would end at -2.5. The
  // second that passes first shows that the rise was stopped and does not pull the cube up again.
  EXPECT_NEAR(LocalPos(g, "cubeGroup/c0").y, caught - 2.0f, 1e-5) << "below its start of -2";
}

// Nothing has entered the trigger, so the whole change comes from reset: 0 minus a Dis of 3 gives
// -3, while the static child keeps its place.
TEST(TriggerScript, StaticCubesAreNotLoweredOnReset) {
  json kids = Children(2, {0, 0, 0});
  kids[1]["static"] = true;
  TrackGame g("cubes-static", {Trigger("cubeGroup", {5, 0, 5}, kids, json::array(), {{"Dis", 3}})});
  ASSERT_TRUE(g.booted());
  g.Get<TriggerScript>("cubeGroup")->reset();
  EXPECT_NEAR(LocalPos(g, "cubeGroup/c0").y, -3.0f, 1e-5);
  EXPECT_NEAR(LocalPos(g, "cubeGroup/c1").y, 0.0f, 1e-5);
}

TEST(TriggerScript, DeclineStoppedHalfwayStaysWhereItStopped) {
  TrackGame g("decline-half",
              {Obj("Holder", {5, 0, 5}, json::array(), {Trigger("decline", {0, 0, 0})})});
  ASSERT_TRUE(g.booted());
  g.Enter("Holder/decline");
  // Ten frames are a third of the 0.5 s motion, so the parent is on its way down but not at the
  // bottom.
  g.Frames(10);
  const float y = LocalPos(g, "Holder").y;
  // Makes sure the parent has really moved; otherwise staying put would prove nothing.
  ASSERT_LT(y, -1.0f);
  g.Get<TriggerScript>("Holder/decline")->reset();
  g.Seconds(1.0);
  EXPECT_FLOAT_EQ(LocalPos(g, "Holder").y, y);
}

TEST(TriggerScript, APositiveDurationFromTheSceneIsKept) {
  TrackGame g("keep-duration",
              {Trigger("whau", {5, 1, 5}, json::array(), json::array(), {{"Duration", 0.25}})});
  ASSERT_TRUE(g.booted());
  g.Enter("whau");
  EXPECT_FLOAT_EQ(g.Get<TriggerScript>("whau")->Duration, 0.25f);
  // Just past 0.25 s. With the default of 1 s for this name the object would still be on its way
  // to y = 3.
  g.Seconds(0.3);
  EXPECT_NEAR(LocalPos(g, "whau").y, 3.0f, 1e-4);
}

// --- toggles, through the physics step ----------------------------------------------------------

struct ToggleCase {
  // When true, the first entry also switches the collider off, so later passes go unnoticed.
  bool isColliderDestroy;
  // The piece starts visible: two toggles show it again, a single one leaves it hidden.
  bool shownAfterTwoPasses;
};

std::ostream& operator<<(std::ostream& o, const ToggleCase& c) {
  return o << (c.isColliderDestroy ? "once" : "every entry");
}

class Toggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(Toggle, TogglesOnEveryEntryOrOnlyTheFirst) {
  json part = Trigger("part", {0, 0.5, 20}, {Child("Piece", {0, 0, 0})},
                      {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3, 3, 1}}}},
                      {{"isColliderDestroy", GetParam().isColliderDestroy}});
  TrackGame g(std::string("toggle-") + (GetParam().isColliderDestroy ? "once" : "each"), {part});
  ASSERT_TRUE(g.booted());
  // The line runs through the volume at 10 units a second, is put back, and runs through again.
  for (int pass = 0; pass < 2; ++pass) {
    // The box spans z = 19.5 to 20.5 and the line covers 15 to 25 in the second that follows.
    // Putting it back jumps across the box and must not count as an entry, since a third toggle
    // would hide the piece.
    g.line().transform()->SetPosition({0, 0.5, 15});
    g.SetStatus(Status::Move);
    g.Seconds(1.0);
    g.SetStatus(Status::Idle);
    g.Frames(2);
  }
  EXPECT_EQ(g.Find("part/Piece")->activeSelf(), GetParam().shownAfterTwoPasses);
  // A reset never toggles back.
  const bool before = g.Find("part/Piece")->activeSelf();
  g.gm().ResetAnim();
  EXPECT_EQ(g.Find("part/Piece")->activeSelf(), before);
  // In the one-time case the collider stays off after the reset too, so the part does not become
  // active again.
  EXPECT_EQ(g.Get<eng::BoxCollider>("part")->enabled(), !GetParam().isColliderDestroy);
}

INSTANTIATE_TEST_SUITE_P(Parts, Toggle,
                         ::testing::Values(ToggleCase{false, true}, ToggleCase{true, false}));

// --- auto-turn markers
// ----------------------------------------------------------------------------

struct MarkerStep {
  const char* marker;
  Status status;
  bool turns;      // the line turns 0.05 s later
  bool autoAfter;  // IsAuto after the entry
};

// The steps form one story and depend on their order, because IsAuto carries over from step to
// step. Auto1 switches it on, Auto2 switches it off, and a plain marker turns the line only in
// between and only in status Move.
TEST(AutoTurnMarkers, TurnTheLineOnlyBetweenTheAutoMarkersAndWhileItMoves) {
  const MarkerStep steps[] = {
      {"taper_a", Status::Move, false, false},  // auto play is off
      {"taper_Auto1", Status::Move, false, true},  {"taper_b", Status::Move, true, true},
      {"taper_c", Status::Fly, false, true},  // in the air
      {"taper_d", Status::Idle, false, true},      {"taper_e", Status::Move, true, true},
      {"taper_Auto2", Status::Move, false, false}, {"taper_f", Status::Move, false, false},
  };
  json scene = json::array();
  // All markers share a spot away from the line and have no collider, so they are entered only by
  // the messages sent below.
  for (const auto& s : steps) scene.push_back(Trigger(s.marker, {50, 0, 50}));
  TrackGame g("markers", scene);
  ASSERT_TRUE(g.booted());
  for (const auto& s : steps) {
    int turns = 0;
    // The handler refers to this step's own counter, so it must be replaced in each step before
    // the next entry.
    g.line().gameEvents.OnChangeDirection = {[&] { ++turns; }};
    g.SetStatus(s.status);
    g.Enter(s.marker);
    EXPECT_EQ(turns, 0) << s.marker << ": not at once";
    // Two frames are about 0.033 s and four about 0.067 s, on either side of the 0.05 s delay.
    g.Frames(2);
    EXPECT_EQ(turns, 0) << s.marker << ": not before 0.05 s";
    g.Frames(2);
    EXPECT_EQ(turns, s.turns ? 1 : 0) << s.marker;
    EXPECT_EQ(g.gm().IsAuto, s.autoAfter) << s.marker;
  }
}

// Unlike the player's line, this one needs no auto play: it turns at a plain marker and at both
// Auto markers. cubeGroup is the counterexample, a trigger it passes without effect.
TEST(AutoTurnMarkers, TheDemonstrationLineTurnsAtEveryMarker) {
  json scene = json::array();
  const char* markers[] = {"taper_a", "taper_Auto1", "taper_Auto2", "cubeGroup"};
  for (const char* m : markers) scene.push_back(Trigger(m, {50, 0, 50}));
  scene.push_back(Obj("Line2", {-20, 0.5, 0}, {{{"type", "LineAnimation"}}}));
  TrackGame g("demo-markers", scene);
  ASSERT_TRUE(g.booted());
  auto* demo = g.Get<vireon::LineAnimation>("Line2");
  for (const char* m : markers) {
    const glm::vec3 before = demo->Forward;
    g.Enter(m, *g.Find("Line2"));
    // Four frames carry the line past the 0.05 s delay of a marker.
    g.Frames(4);
    if (std::string(m) == "cubeGroup")
      EXPECT_EQ(demo->Forward, before) << "not a marker";
    else
      EXPECT_NE(demo->Forward, before) << m;
  }
  EXPECT_FALSE(g.gm().IsAuto) << "the demonstration line never switches auto play";
  EXPECT_TRUE(g.gm().TriggerScriptList.empty()) << "nor registers anything";
}

TEST(TriggerScript, OtherObjectsAreIgnoredAndRepeatEntriesListAgain) {
  TrackGame g("ignored", {Trigger("whau", {5, 1, 5}), Obj("Crate", {20, 0, 0})});
  ASSERT_TRUE(g.booted());
  g.Enter("whau", *g.Find("Crate"));
  // Longer than the 1 s this motion takes, so a motion started by the crate would have shown.
  g.Seconds(1.2);
  EXPECT_NEAR(LocalPos(g, "whau").y, 1.0f, 1e-5);
  EXPECT_TRUE(g.gm().TriggerScriptList.empty());
  // Two entries in a row give two list entries for the same trigger; the list does not filter
  // duplicates.
  g.Enter("whau");
  g.Enter("whau");
  EXPECT_EQ(g.gm().TriggerScriptList.size(), 2u);
}

}  // namespace

namespace {

TEST(AutoTurnMarkers, AMarkerAThirdOfAUnitAheadTurnsTheLineAtTheTurnPoint) {
  // Speed 2 (10 units a second), 60 frames a second: the near face a third of a unit before z = 20.
  json marker = Trigger("taper_1", {0, 0.5f, 20.0f - 1.0f / 3 + 0.25f}, json::array(),
                        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3, 3, 0.5}}}});
  TrackGame g("marker-place", {marker});
  ASSERT_TRUE(g.booted());
  // Stays at -1 if the line does not turn, which fails the check at the end.
  float turnedAt = -1;
  g.line().gameEvents.OnChangeDirection = {[&] { turnedAt = g.line().transform()->position().z; }};
  // Set directly, so the scene needs no Auto marker before this one.
  g.gm().IsAuto = true;
  g.SetStatus(Status::Move);
  g.Seconds(3.0);
  // The line moves 10 / 60 = 1/6 unit a frame, so the turn may fall one frame early or late. The
  // 1e-3 covers rounding.
  EXPECT_NEAR(turnedAt, 20.0f, 1.0f / 6 + 1e-3);
}

}  // namespace
