#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace eng {
namespace {

constexpr float kDt = 1.f / 60.f;

ColliderDesc Box(glm::vec3 position, glm::vec3 size = glm::vec3(1.f), bool trigger = false) {
  ColliderDesc d;
  d.pose.position = position;
  d.size = size;
  d.isTrigger = trigger;
  return d;
}

// A floor of unit tiles along +Z whose tops lie at y = 0.5.
void AddFloor(PhysicsWorld& world, int tiles) {
  for (int i = 0; i < tiles; ++i) world.AddCollider(Box({0.f, 0.f, float(i)}));
}

std::string Describe(const ContactEvent& e) {
  const char* names[] = {"TriggerEnter", "TriggerExit", "CollisionEnter"};
  return std::string(names[int(e.type)]) + " " + std::to_string(e.a.index) + "-" +
         std::to_string(e.b.index);
}

std::vector<std::string> Drain(PhysicsWorld& world) {
  std::vector<std::string> out;
  for (const ContactEvent& e : world.events()) out.push_back(Describe(e));
  world.ClearEvents();
  return out;
}

// The simplest use: a box falls onto a floor, comes to rest on it and reports the touch once.
TEST(PhysicsWorld, HelloWorldBoxLandsOnFloor) {
  PhysicsWorld world;
  const ColliderId floor = world.AddCollider(Box({0, 0, 0}, {10, 1, 10}));
  const ColliderId box = world.AddCollider(Box({0, 3, 0}));
  world.AttachBody(box, BodyDesc{});
  int enters = 0;
  for (int i = 0; i < 120; ++i) {
    world.Step(kDt);
    for (const ContactEvent& e : world.events()) {
      EXPECT_EQ(e.type, ContactType::CollisionEnter);
      EXPECT_TRUE((e.a == floor && e.b == box) || (e.a == box && e.b == floor));
      ++enters;
    }
    world.ClearEvents();
  }
  EXPECT_EQ(enters, 1);
  EXPECT_NEAR(world.GetPose(box).position.y, 1.f, 1e-5f);
  EXPECT_EQ(world.GetVelocity(box).y, 0.f);  // resting: the fall into the floor is undone
}

TEST(PhysicsWorld, CollidersWithoutBodiesNeverReport) {
  PhysicsWorld world;
  const ColliderId solid = world.AddCollider(Box({0, 0, 0}));
  world.AddCollider(Box({0.2f, 0, 0}));
  const ColliderId trigger = world.AddCollider(Box({0, 0.2f, 0}, glm::vec3(1.f), true));
  world.Step(kDt);
  // Moving one of them through the others by code changes nothing either.
  world.SetPose(trigger, Pose{{0.1f, 0, 0.1f}});
  world.SetPose(solid, Pose{{0, 0.1f, 0}});
  world.Step(kDt);
  EXPECT_TRUE(world.events().empty());
}

struct TriggerCase {
  const char* name;
  bool bodyIsKinematic;
  bool bodyIsTrigger;  // the moving side is the trigger instead of the volume
};

class TriggerPairs : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerPairs, EnterAndExitOnceEachNamingBothSides) {
  const TriggerCase& tc = GetParam();
  PhysicsWorld world(WorldDesc{.gravity = glm::vec3(0.f)});
  int userA = 1, userB = 2;
  ColliderDesc volumeDesc = Box({0, 0, 5}, {2, 2, 2}, !tc.bodyIsTrigger);
  volumeDesc.userData = &userA;
  const ColliderId volume = world.AddCollider(volumeDesc);
  ColliderDesc moverDesc = Box({0, 0, 0}, glm::vec3(1.f), tc.bodyIsTrigger);
  moverDesc.userData = &userB;
  const ColliderId mover = world.AddCollider(moverDesc);
  world.AttachBody(mover, BodyDesc{.useGravity = false, .isKinematic = tc.bodyIsKinematic});

  std::vector<ContactEvent> seen;
  for (int i = 0; i <= 100; ++i) {
    const Pose pose{{0, 0, i * 0.1f}};
    if (tc.bodyIsKinematic) {
      world.SetPose(mover, pose);
    } else if (i == 0) {
      world.SetVelocity(mover, {0, 0, 6});  // 0.1 a step
    }
    world.Step(kDt);
    seen.insert(seen.end(), world.events().begin(), world.events().end());
    world.ClearEvents();
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, ContactType::TriggerEnter);
  EXPECT_EQ(seen[1].type, ContactType::TriggerExit);
  for (const ContactEvent& e : seen) {
    // One event per pair, naming both sides with their user data, so both can be told.
    EXPECT_EQ(e.a, volume);
    EXPECT_EQ(e.b, mover);
    EXPECT_EQ(e.userA, &userA);
    EXPECT_EQ(e.userB, &userB);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerPairs,
                         ::testing::Values(TriggerCase{"Kinematic", true, false},
                                           TriggerCase{"Dynamic", false, false},
                                           TriggerCase{"KinematicTriggerBody", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, KinematicBodyTouchingSolidReportsCollisionEnterOnce) {
  PhysicsWorld world;
  world.AddCollider(Box({0, 0, 3}));  // slot 1: a wall
  const ColliderId mover = world.AddCollider(Box({0, 0, 0}));
  world.AttachBody(mover, BodyDesc{.isKinematic = true});
  std::vector<std::string> all;
  for (int i = 0; i < 40; ++i) {
    world.SetPose(mover, Pose{{0, 0, std::min(i * 0.1f, 2.5f)}});
    world.Step(kDt);
    for (auto& s : Drain(world)) all.push_back(s);
  }
  EXPECT_EQ(all, std::vector<std::string>{"CollisionEnter 1-2"});
  // Kinematic: never pushed back, never fell.
  EXPECT_FLOAT_EQ(world.GetPose(mover).position.z, 2.5f);
  EXPECT_FLOAT_EQ(world.GetPose(mover).position.y, 0.f);
}

TEST(PhysicsWorld, RemovedOrDisabledCollidersEndTheirPairsSilently) {
  PhysicsWorld world(WorldDesc{.gravity = glm::vec3(0.f)});
  const ColliderId a = world.AddCollider(Box({0, 0, 0}, glm::vec3(1.f), true));
  const ColliderId b = world.AddCollider(Box({0, 0, 5}, glm::vec3(1.f), true));
  const ColliderId mover = world.AddCollider(Box({0, 0, 0}));
  world.AttachBody(mover, BodyDesc{.isKinematic = true});
  world.Step(kDt);
  EXPECT_EQ(Drain(world).size(), 1u);
  world.RemoveCollider(a);
  world.Step(kDt);
  EXPECT_TRUE(Drain(world).empty());
  EXPECT_FALSE(world.Contains(a));

  world.SetPose(mover, Pose{{0, 0, 5}});
  world.Step(kDt);
  EXPECT_EQ(Drain(world).size(), 1u);
  world.SetEnabled(b, false);
  world.Step(kDt);
  EXPECT_TRUE(Drain(world).empty());
  world.SetEnabled(b, true);
  world.Step(kDt);
  EXPECT_EQ(Drain(world), std::vector<std::string>{"TriggerEnter 2-3"});
}

TEST(PhysicsWorld, StaleIdDoesNotReachANewColliderInTheSameSlot) {
  PhysicsWorld world;
  const ColliderId old = world.AddCollider(Box({0, 0, 0}));
  world.RemoveCollider(old);
  const ColliderId fresh = world.AddCollider(Box({0, 0, 0}));
  EXPECT_EQ(fresh.index, old.index);
  world.SetPose(old, Pose{{9, 9, 9}});
  EXPECT_EQ(world.GetPose(fresh).position, glm::vec3(0.f));
  EXPECT_EQ(world.colliderCount(), 1u);
}

TEST(PhysicsWorld, RayCastReturnsEveryHitWithinLengthNearestFirst) {
  PhysicsWorld world;
  // Boxes below the origin with tops at 1, 3, 5 and 7 units down; the second is a trigger.
  const ColliderId a = world.AddCollider(Box({0, -1.5f, 0}));
  const ColliderId b = world.AddCollider(Box({0, -3.5f, 0}, glm::vec3(1.f), true));
  const ColliderId c = world.AddCollider(Box({0, -5.5f, 0}));
  world.AddCollider(Box({0, -7.5f, 0}));
  world.AddCollider(Box({3, -1.5f, 0}));                        // beside the ray
  const ColliderId around = world.AddCollider(Box({0, 0, 0}));  // holds the origin

  const std::vector<RayHit> hits = world.RayCastAll({0, 0, 0}, {0, -2, 0}, 5.f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, a);
  EXPECT_EQ(hits[1].collider, b);
  EXPECT_EQ(hits[2].collider, c);
  EXPECT_FLOAT_EQ(hits[0].distance, 1.f);
  EXPECT_FLOAT_EQ(hits[2].distance, 5.f);  // exactly at the length still counts
  EXPECT_EQ(hits[0].normal, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(hits[1].point.y, -3.f);
  for (const RayHit& h : hits) EXPECT_NE(h.collider, around);

  const std::vector<RayHit> solids = world.RayCastAll({0, 0, 0}, {0, -1, 0}, 5.f, false);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_EQ(solids[1].collider, c);

  EXPECT_TRUE(world.RayCastAll({0, 0, 0}, {0, -1, 0}, 0.9f).empty());
  EXPECT_TRUE(world.RayCastAll({0, 0, 0}, {0, 0, 0}, 5.f).empty());
}

TEST(PhysicsWorld, ColliderMovedByCodeIsFoundAtItsNewPlace) {
  PhysicsWorld world(WorldDesc{.gravity = glm::vec3(0.f)});
  AddFloor(world, 20);
  const ColliderId moved = world.AddCollider(Box({5, -3, 0}, glm::vec3(1.f), true));
  world.SetPose(moved, Pose{{0, 2, 8}, glm::quat(1, 0, 0, 0), glm::vec3(2.f)});

  EXPECT_TRUE(world.RayCastAll({5, 0, 0}, {0, -1, 0}, 10.f).empty());
  const auto hits = world.RayCastAll({0, 5, 8}, {0, -1, 0}, 10.f);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider, moved);
  EXPECT_FLOAT_EQ(hits[0].distance, 2.f);  // scaled: top at 2 + 1

  // A body passing its new place enters it.
  const ColliderId line = world.AddCollider(Box({0, 1, 0}));
  world.AttachBody(line, BodyDesc{.isKinematic = true});
  std::vector<ContactEvent> seen;
  for (int i = 0; i < 100; ++i) {
    world.SetPose(line, Pose{{0, 1.5f, i * 0.1f}});
    world.Step(kDt);
    for (const ContactEvent& e : world.events()) {
      if (e.type == ContactType::TriggerEnter) seen.push_back(e);
    }
    world.ClearEvents();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].a, moved);
}

TEST(PhysicsWorld, KinematicSwitch) {
  PhysicsWorld world;
  const ColliderId box = world.AddCollider(Box({0, 10, 0}));
  world.AttachBody(box, BodyDesc{.isKinematic = true, .velocity = {0, 5, 0}});
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  EXPECT_EQ(world.GetPose(box).position.y, 10.f);
  EXPECT_EQ(world.GetVelocity(box), glm::vec3(0.f));
  world.SetVelocity(box, {1, 0, 0});  // ignored while kinematic
  EXPECT_EQ(world.GetVelocity(box), glm::vec3(0.f));

  world.SetKinematic(box, false);
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetVelocity(box).y, -9.81f * 0.5f, 1e-3f);  // fell from rest
  EXPECT_LT(world.GetPose(box).position.y, 10.f - 1.f);

  world.SetKinematic(box, true);  // stops dead
  const float y = world.GetPose(box).position.y;
  world.Step(kDt);
  EXPECT_EQ(world.GetPose(box).position.y, y);
  EXPECT_EQ(world.GetVelocity(box), glm::vec3(0.f));
}

TEST(PhysicsWorld, AddForceModes) {
  PhysicsWorld world(WorldDesc{.gravity = glm::vec3(0.f)});
  const ColliderId box = world.AddCollider(Box({0, 0, 0}));
  world.AttachBody(box, BodyDesc{.mass = 4.f});

  world.AddForce(box, {0, 6, 0}, ForceMode::VelocityChange);  // instant, mass ignored
  EXPECT_EQ(world.GetVelocity(box), glm::vec3(0, 6, 0));
  world.AddForce(box, {0, 0, 8}, ForceMode::Impulse);  // instant, divided by mass
  EXPECT_EQ(world.GetVelocity(box), glm::vec3(0, 6, 2));
  world.AddForce(box, {0, 0, 240}, ForceMode::Force);  // over the next step: 60 / 60
  world.Step(kDt);
  EXPECT_NEAR(world.GetVelocity(box).z, 3.f, 1e-5f);
  world.Step(kDt);
  EXPECT_NEAR(world.GetVelocity(box).z, 3.f, 1e-5f);  // used up
  EXPECT_NEAR(world.GetPose(box).position.y, 12.f * kDt, 1e-5f);

  // A jump off a floor: the velocity change carries it up and gravity brings it back.
  PhysicsWorld jump;
  AddFloor(jump, 10);
  const ColliderId line = jump.AddCollider(Box({0, 1, 2}));
  jump.AttachBody(line, BodyDesc{});
  jump.Step(kDt);
  jump.AddForce(line, {0, 5, 0}, ForceMode::VelocityChange);
  float top = 0;
  for (int i = 0; i < 90; ++i) {
    jump.Step(kDt);
    top = std::max(top, jump.GetPose(line).position.y);
  }
  EXPECT_NEAR(top, 1.f + 25.f / (2 * 9.81f), 0.1f);
  EXPECT_NEAR(jump.GetPose(line).position.y, 1.f, 1e-5f);
}

TEST(PhysicsWorld, RealWallsAndStepsStillStopABody) {
  PhysicsWorld world;
  AddFloor(world, 20);
  world.AddCollider(Box({0, 1, 10}));     // a wall block on tile 10
  world.AddCollider(Box({3, 0.4f, 10}));  // a tile raised 0.4: a real step
  for (int i = 0; i < 20; ++i) world.AddCollider(Box({3, 0, float(i)}));
  const ColliderId a = world.AddCollider(Box({0, 1, 2}));
  const ColliderId b = world.AddCollider(Box({3, 1, 2}));
  for (ColliderId id : {a, b}) {
    world.AttachBody(id, BodyDesc{});
    world.SetVelocity(id, {0, 0, 10});
  }
  for (int i = 0; i < 120; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetPose(a).position.z, 9.f, 1e-4f);
  EXPECT_NEAR(world.GetVelocity(a).z, 0.f, 1e-6f);
  EXPECT_LT(world.GetPose(b).position.z, 9.f + 1e-4f);
}

TEST(PhysicsWorld, FastFallDoesNotPassThroughTheFloor) {
  PhysicsWorld world;
  AddFloor(world, 3);
  const ColliderId box = world.AddCollider(Box({0, 30, 1}, {1, 0.2f, 1}));
  world.AttachBody(box, BodyDesc{.velocity = {0, -200, 0}});
  for (int i = 0; i < 60; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetPose(box).position.y, 0.6f, 1e-4f);
}

// The line slides over 5,000 adjacent unit tiles for 30 s at 10 units/s: the seams between
// tiles must neither lift, stop nor slow it.
struct SeamCase {
  const char* name;
  bool movedByCode;  // the line's own way: its transform is set each frame
  float startZ;
  bool headingX;         // along +X, the body turned 90 degrees
  float unevenness = 0;  // tile tops alternate by this much, as rounding in generated levels
};

class Seams : public ::testing::TestWithParam<SeamCase> {};

TEST_P(Seams, SlidingOverTilesKeepsHeightAndSpeed) {
  const SeamCase& tc = GetParam();
  PhysicsWorld world;
  for (int i = 0; i < 5000; ++i) {
    const float y = (i % 2) * tc.unevenness;
    world.AddCollider(Box(tc.headingX ? glm::vec3(float(i % 1000), y, float(i / 1000))
                                      : glm::vec3(float(i / 1000), y, float(i % 1000))));
  }
  const glm::vec3 forward = tc.headingX ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
  ColliderDesc line = Box(glm::vec3(2, 1, 2) + forward * tc.startZ);
  if (tc.headingX) line.pose.rotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  const ColliderId id = world.AddCollider(line);
  world.AttachBody(id, BodyDesc{});
  world.Step(kDt);
  const float rest = world.GetPose(id).position.y;
  EXPECT_NEAR(rest, 1.f, 1e-5f + tc.unevenness);
  if (!tc.movedByCode) world.SetVelocity(id, forward * 10.f);

  float worstHeight = 0, slowest = 1e9f, fastest = 0;
  glm::vec3 last = world.GetPose(id).position;
  for (int frame = 0; frame < 30 * 60; ++frame) {
    if (tc.movedByCode) {
      Pose p = world.GetPose(id);
      p.position += forward * (10.f * kDt);
      world.SetPose(id, p);
    }
    world.Step(kDt);
    world.ClearEvents();
    const glm::vec3 now = world.GetPose(id).position;
    worstHeight = std::max(worstHeight, std::abs(now.y - rest));
    const float speed = glm::dot(now - last, forward) / kDt;
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
    EXPECT_LT(std::abs(glm::dot(now - last, glm::vec3(1, 0, 1) - forward)), 1e-6f) << frame;
    last = now;
  }
  EXPECT_LT(worstHeight, 1e-3f);
  EXPECT_GT(slowest, 10.f - 0.01f);  // float rounding of 300-unit positions, not contacts
  EXPECT_LT(fastest, 10.f + 0.01f);
  if (!tc.movedByCode) {
    EXPECT_EQ(glm::dot(world.GetVelocity(id), forward), 10.f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Seams,
    ::testing::Values(SeamCase{"VelocityOnSeam", false, 0.f, false},
                      SeamCase{"VelocityOffSeam", false, 0.3f, false},
                      SeamCase{"MovedByCodeOnSeam", true, 0.f, false},
                      SeamCase{"MovedByCodeOffSeam", true, 0.3f, false},
                      SeamCase{"VelocityAlongX", false, 0.1f, true},
                      SeamCase{"MovedByCodeAlongX", true, 0.1f, true},
                      SeamCase{"VelocityUnevenTiles", false, 0.f, false, 5e-4f},
                      SeamCase{"MovedByCodeUnevenTiles", true, 0.f, false, 5e-4f}),
    [](const auto& info) { return std::string(info.param.name); });

// The candidate tree is rebuilt after batches of new colliders; colliders added, moved and
// removed around those rebuilds must all stay findable exactly where they are.
TEST(PhysicsWorld, BatchesOfCollidersStayFindableAcrossTreeRebuilds) {
  PhysicsWorld world;
  std::vector<ColliderId> tiles;
  auto addRow = [&](int z, int count) {
    for (int x = 0; x < count; ++x)
      tiles.push_back(world.AddCollider(Box({float(x), 0.f, float(z)})));
  };
  addRow(0, 500);
  world.Step(kDt);
  addRow(2, 500);  // a second batch after the first rebuild
  for (int i = 0; i < 100; ++i) world.RemoveCollider(tiles[i * 5]);
  world.SetPose(tiles[1], Pose{{0.f, 0.f, 4.f}});
  world.Step(kDt);
  addRow(6, 10);  // too few to rebuild: inserted into the tree as it is
  world.Step(kDt);

  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const Pose pose = world.GetPose(tiles[i]);
    const std::vector<RayHit> hits =
        world.RayCastAll(pose.position + glm::vec3(0.f, 2.f, 0.f), {0.f, -1.f, 0.f}, 3.f);
    if (!world.Contains(tiles[i])) {
      EXPECT_TRUE(hits.empty()) << "removed tile " << i;
      continue;
    }
    ASSERT_EQ(hits.size(), 1u) << "tile " << i;
    EXPECT_EQ(hits[0].collider, tiles[i]) << "tile " << i;
    EXPECT_FLOAT_EQ(hits[0].distance, 1.5f) << "tile " << i;
  }
  EXPECT_TRUE(
      world.RayCastAll({1.f, 2.f, 0.f}, {0.f, -1.f, 0.f}, 3.f).empty());  // tile 1 moved away
}

// A scene's colliders get their tree in one pass: whatever their layout (all in one spot
// included), every one is found, and the tree takes removals down to empty and grows again.
TEST(PhysicsWorld, OnePassTreeOverAnyLayoutTakesRemovalsAndGrowsAgain) {
  struct Layout {
    const char* what;
    glm::vec3 (*at)(int i);
  };
  const Layout layouts[] = {
      {"row", [](int i) { return glm::vec3(0.f, 0.f, float(i)); }},
      {"one spot", [](int) { return glm::vec3(3.f, 0.f, 3.f); }},
      {"grid",
       [](int i) { return glm::vec3(float(i % 40) * 2.f, float(i % 3), float(i / 40) * 2.f); }},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    PhysicsWorld world;
    std::vector<ColliderId> ids;
    for (int i = 0; i < 2000; ++i) ids.push_back(world.AddCollider(Box(l.at(i))));
    world.Step(kDt);
    for (int i = 0; i < 2000; i += 97) {
      const glm::vec3 p = l.at(i);
      const auto hits = world.RayCastAll(p + glm::vec3(0.f, 2.f, 0.f), {0.f, -1.f, 0.f}, 3.f);
      EXPECT_TRUE(std::any_of(hits.begin(), hits.end(),
                              [&](const RayHit& h) { return h.collider == ids[i]; }))
          << "collider " << i;
    }
    for (ColliderId id : ids) world.RemoveCollider(id);
    world.Step(kDt);
    EXPECT_TRUE(world.RayCastAll(l.at(0) + glm::vec3(0.f, 2.f, 0.f), {0, -1, 0}, 3.f).empty());
    const ColliderId again = world.AddCollider(Box(l.at(5)));
    world.Step(kDt);
    const auto hits = world.RayCastAll(l.at(5) + glm::vec3(0.f, 2.f, 0.f), {0, -1, 0}, 3.f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, again);
  }
}

TEST(PhysicsWorld, CollidersFarOutOfRangeStayOutOfTheTree) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    glm::vec3 position, size;
  };
  const Case cases[] = {
      {"far", {3e37f, 0, 0}, glm::vec3(1)},
      {"infinite", {0, inf, 0}, glm::vec3(1)},
      {"not a number", {nan, 0, 0}, glm::vec3(1)},
      {"huge box", {0, 0, 0}, glm::vec3(1e30f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld world;
    AddFloor(world, 200);
    const ColliderId bad = world.AddCollider(Box(c.position, c.size));
    ColliderId line = world.AddCollider(Box({0.f, 1.f, 5.f}, glm::vec3(0.5f)));
    world.AttachBody(line, BodyDesc{});
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    // The rest of the world works: the body rests on the floor, rays find tiles.
    EXPECT_NEAR(world.GetPose(line).position.y, 0.75f, 1e-3f);
    EXPECT_FALSE(world.RayCastAll({0.f, 5.f, 10.f}, {0.f, -1.f, 0.f}, 10.f).empty());
    // Brought back into range it takes part again.
    Pose sane;
    sane.position = {0.f, 0.f, 300.f};
    world.SetBox(bad, glm::vec3(0), glm::vec3(1));
    world.SetPose(bad, sane);
    EXPECT_EQ(world.RayCastAll({0.f, 5.f, 300.f}, {0.f, -1.f, 0.f}, 10.f).size(), 1u);
  }
}

// A moving body's queries read the leaves kept around it. Everything else that changes near
// it (a collider moved in, one added, one switched off) must be seen on the next step and ray.
TEST(PhysicsWorld, AMovingBodySeesEveryChangeAroundIt) {
  PhysicsWorld world;
  std::vector<ColliderId> tiles;
  for (int i = 0; i < 20; ++i) tiles.push_back(world.AddCollider(Box({0.f, 0.f, float(i)})));
  const ColliderId wall = world.AddCollider(Box({0, 1, 100}));
  const ColliderId body = world.AddCollider(Box({0, 1, 2}));
  world.AttachBody(body, BodyDesc{.velocity = {0, 0, 3}});
  auto under = [&] {
    const glm::vec3 at = world.GetPose(body).position;
    std::vector<ColliderId> ids;
    for (const RayHit& h : world.RayCastAll(at, {0, -1, 0}, 1.f)) ids.push_back(h.collider);
    return ids;
  };
  for (int i = 0; i < 20; ++i) world.Step(kDt);
  const float z = world.GetPose(body).position.z;
  ASSERT_NEAR(z, 3.f, 0.01f);
  EXPECT_EQ(under(), std::vector<ColliderId>{tiles[3]});

  // A tile switched off under the body: its ray falls through, and so does the body.
  world.SetEnabled(tiles[3], false);
  EXPECT_TRUE(under().empty());
  world.SetEnabled(tiles[3], true);
  EXPECT_EQ(under(), std::vector<ColliderId>{tiles[3]});

  // A trigger added beside it is entered at once (the tile back on is touched anew).
  const ColliderId gate = world.AddCollider(Box({0, 1, z + 0.8f}, glm::vec3(1.f), true));
  world.ClearEvents();
  world.Step(kDt);
  auto pair = [](const char* type, ColliderId a, ColliderId b) {
    return std::string(type) + " " + std::to_string(a.index) + "-" + std::to_string(b.index);
  };
  EXPECT_EQ(Drain(world), (std::vector<std::string>{pair("CollisionEnter", tiles[3], body),
                                                    pair("TriggerEnter", body, gate)}));

  // A wall moved in just ahead stops it.
  world.SetPose(wall, Pose{{0, 1, z + 1.3f}});
  for (int i = 0; i < 60; ++i) world.Step(kDt);
  EXPECT_NEAR(world.GetPose(body).position.z, z + 0.3f, 1e-4f);
  EXPECT_NEAR(world.GetVelocity(body).z, 0.f, 1e-6f);
}

}  // namespace
}  // namespace eng
