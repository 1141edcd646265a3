/*
 * Exercises the link between game objects and the physics world: movement, contact messages, ray
 * casts, scene loading and fixed steps. The fixture builds boxes, adds bodies where a test needs
 * them and advances time by stepping the system itself. Probe components write the messages they
 * hear into one journal, which the tests compare entry by entry, so the order of delivery counts
 * too. The probes reach that journal through a static pointer, which the fixture must set before a
 * test and clear after it.
 */
#include "engine/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Clock.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

// One fixed step, so 60 steps make a second.
constexpr float kDt = 1.f / 60.f;

// Writes every physics message it hears as "<self> Enter <other>/<tag>".
class Probe : public Component {
  ENG_COMPONENT(Probe)
 public:
  // Shared by all probes, since components are added by type and get no arguments. While it is
  // null, messages are not recorded.
  static inline std::vector<std::string>* journal = nullptr;
  std::function<void(GameObject&)> onEnter;

  void OnTriggerEnter(GameObject& other) override {
    Log("TriggerEnter", other);
    // Runs after the message is logged, so the entry is in the journal even when the handler
    // destroys one of the objects.
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(GameObject& other) override { Log("TriggerExit", other); }
  void OnCollisionEnter(GameObject& other) override { Log("CollisionEnter", other); }

 private:
  void Log(const char* what, GameObject& other) {
    if (journal)
      journal->push_back(gameObject()->name() + " " + what + " " + other.name() + "/" +
                         other.tag());
  }
};

class PhysicsSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { Probe::journal = &journal; }
  // The world is destroyed after this, so clearing the pointer keeps messages from its teardown
  // out of the journal.
  void TearDown() override { Probe::journal = nullptr; }

  // Without further settings the collider is a unit cube, reaching 0.5 from its centre each way.
  // The sums in the tests below rest on that.
  GameObject* Box(const char* name, glm::vec3 position, bool trigger = false, bool probe = true) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPosition(position);
    go->AddComponent<BoxCollider>()->isTrigger = trigger;
    if (probe) go->AddComponent<Probe>();
    return go;
  }
  Rigidbody* AddBody(GameObject* go, bool kinematic) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    // Keeps the boxes upright, so their resting heights and contact points can be worked out
    // exactly.
    rb->freezeRotation = true;
    return rb;
  }
  // Moves `go` along +Z by `step` a frame for `frames` frames.
  void Drive(GameObject* go, float step, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Moves the transform and leaves the body alone, so each step has to pick up the new place
      // by itself.
      go->transform().Translate({0, 0, step});
      physics.Step(kDt);
    }
  }

  std::vector<std::string> journal;
  World world;
  // Declared after the world it refers to, so it is built later and destroyed earlier.
  PhysicsSystem physics{world};
};

TEST_F(PhysicsSystemTest, TriggerEnterAndExitReachBothObjectsOnce) {
  GameObject* line = Box("Line", {0, 0, 0});
  line->SetTag("Player");
  AddBody(line, true);
  GameObject* diamond = Box("Diamond", {0, 0, 3}, true);
  diamond->SetTag("Pickup");
  // 60 frames of 0.1 carry the line from z = 0 to 6. The boxes overlap while their centres are
  // less than 1 apart, so it enters near z = 2 and leaves near z = 4, with one message at each end
  // and none in between.
  Drive(line, 0.1f, 60);
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "Line TriggerEnter Diamond/Pickup", "Diamond TriggerEnter Line/Player",
                         "Line TriggerExit Diamond/Pickup", "Diamond TriggerExit Line/Player"}));
}

// None of these objects has a Rigidbody. The mover covers 8 units and passes through both the
// trigger and the solid box, and still no message is sent.
TEST_F(PhysicsSystemTest, StaticCollidersNeverReportEvenWhenMovedThroughEachOther) {
  GameObject* mover = Box("Mover", {0, 0, 0});
  Box("Trigger", {0, 0, 3}, true);
  Box("Solid", {0, 0, 5});
  Drive(mover, 0.1f, 80);
  EXPECT_TRUE(journal.empty());
}

TEST_F(PhysicsSystemTest, BodyLandingOnAFloorReportsCollisionToBoth) {
  GameObject* floor = Box("Floor", {0, 0, 0});
  floor->transform().SetLocalScale({10, 1, 10});
  floor->SetTag("Ground");
  GameObject* line = Box("Line", {0, 3, 0});
  Rigidbody* rb = AddBody(line, false);
  // 90 steps are 1.5 s, while the fall of 2 units takes about 0.64 s. The line then rests for the
  // remaining time without a second message.
  for (int i = 0; i < 90; ++i) physics.Step(kDt);
  EXPECT_EQ(journal, (std::vector<std::string>{"Floor CollisionEnter Line/Untagged",
                                               "Line CollisionEnter Floor/Ground"}));
  // The floor's top is at 0.5 and the line's box reaches 0.5 below its centre, so it comes to rest
  // at 1.
  EXPECT_NEAR(line->transform().position().y, 1.f, 1e-5f);  // written back to the transform
  EXPECT_EQ(rb->velocity, glm::vec3(0.f));
}

TEST_F(PhysicsSystemTest, InactiveObjectsAndDisabledComponentsHearNothing) {
  GameObject* line = Box("Line", {0, 0, 0});
  AddBody(line, true);
  GameObject* muted = Box("Muted", {0, 0, 2}, true);
  // Switches off only the probe. The collider stays in the world, so the other side is still told.
  muted->GetComponent<Probe>()->SetEnabled(false);
  GameObject* hidden = Box("Hidden", {0, 0, 4}, true);
  hidden->SetActive(false);
  Drive(line, 0.1f, 60);
  // The line still hears the muted trigger (its own probe is enabled); nobody hears the
  // inactive one, whose collider left the world with it.
  EXPECT_EQ(journal, (std::vector<std::string>{"Line TriggerEnter Muted/Untagged",
                                               "Line TriggerExit Muted/Untagged"}));
}

TEST_F(PhysicsSystemTest, ObjectDestroyedDuringDispatchIsNotTouched) {
  GameObject* line = Box("Line", {0, 0, 0});
  AddBody(line, true);
  // Both triggers stand at the same place, so the line enters them in the same step and the second
  // message is still waiting when the first handler runs.
  Box("A", {0, 0, 2}, true, false);
  Box("B", {0, 0, 2}, true, false);
  // The line's first trigger handler destroys the other trigger at once: its pending
  // messages this step must be dropped, not sent to freed memory.
  line->GetComponent<Probe>()->onEnter = [this](GameObject& other) {
    GameObject* doomed = world.Find(other.name() == "A" ? "B" : "A");
    if (doomed) world.DestroyImmediate(doomed);
  };
  Drive(line, 0.1f, 30);
  ASSERT_EQ(journal.size(), 1u);
  // Which trigger is reported first is left open, so only the start of the entry is compared.
  EXPECT_EQ(journal[0].rfind("Line TriggerEnter ", 0), 0u);
}

TEST_F(PhysicsSystemTest, OtherSideDestroyedByTheFirstHandlerHearsNothingMore) {
  GameObject* line = Box("Line", {0, 0, 0});
  AddBody(line, true);
  Box("Crown", {0, 0, 2}, true);
  // Unlike the test above, this marks the object for destruction and leaves the removal to the
  // flush below.
  line->GetComponent<Probe>()->onEnter = [](GameObject& other) { Destroy(&other); };
  Drive(line, 0.1f, 30);
  world.FlushDestroys();
  // The first drive ends at z = 3, where the boxes would just part, and this one goes on to 6. No
  // exit may be reported for a crown that no longer exists.
  Drive(line, 0.1f, 30);
  // Once destroyed nothing of the crown runs, not even the second half of this pair's message.
  EXPECT_EQ(journal, (std::vector<std::string>{"Line TriggerEnter Crown/Untagged"}));
}

TEST_F(PhysicsSystemTest, KinematicSwitchAndInstantVelocityChangeThroughTheComponent) {
  GameObject* line = Box("Line", {0, 5, 0}, false, false);
  Rigidbody* rb = AddBody(line, true);
  // Gravity does not move a kinematic body, so the height is compared exactly.
  for (int i = 0; i < 30; ++i) physics.Step(kDt);
  EXPECT_EQ(line->transform().position().y, 5.f);

  rb->isKinematic = false;
  for (int i = 0; i < 30; ++i) physics.Step(kDt);
  // Half a second of falling covers about 1.2 units, from 5 to below 4, and the speed reaches 9.81
  // * 0.5 = 4.905.
  EXPECT_LT(line->transform().position().y, 4.f);
  EXPECT_NEAR(rb->velocity.y, -9.81f * 0.5f, 1e-3f);

  // The falling speed is cleared first, so the velocity below is the added change alone.
  rb->velocity = glm::vec3(0.f);
  rb->AddForce({0, 0, 7}, ForceMode::VelocityChange);
  EXPECT_EQ(rb->velocity, glm::vec3(0, 0, 7));  // at once, before any step
  const float z = line->transform().position().z;
  physics.Step(kDt);
  EXPECT_NEAR(line->transform().position().z - z, 7.f * kDt, 1e-5f);

  rb->isKinematic = true;
  physics.Step(kDt);
  // Turning kinematic must also drop the old speed, or the body would move off with it when
  // switched back.
  EXPECT_EQ(rb->velocity, glm::vec3(0.f));
}

TEST_F(PhysicsSystemTest, RayCastFindsAColliderMovedByCodeAtOnce) {
  GameObject* tile = Box("Cube_perfect", {0, -1, 0}, true, false);
  Box("Floor", {0, -3, 0}, false, false);
  // The ray has to find the tile at its new place although no step has carried the move over.
  tile->transform().SetPosition({5, -1, 0});  // no step since
  auto hits = physics.RayCastAll({0, 0, 0}, {0, -1, 0}, 10.f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject->name(), "Floor");
  hits = physics.RayCastAll({5, 0, 0}, {0, -1, 0}, 10.f);
  // The tile is a trigger, so ray casts report triggers too. Its top is at -0.5, which gives the
  // distance 0.5, and the floor is too narrow to be hit at x = 5.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject, tile);
  EXPECT_FLOAT_EQ(hits[0].distance, 0.5f);
}

TEST_F(PhysicsSystemTest, SceneFilesLoadColliderAndBodyFields) {
  // The loader finds component types by name, so they must be registered before the text is read.
  PhysicsSystem::RegisterComponents();
  const char* text = R"({"objects": [
    {"name": "Line", "position": [0, 3, 0],
     "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 2, 1]},
                    {"type": "Rigidbody", "mass": 2, "useGravity": false, "isKinematic": false,
                     "freezeRotation": true, "velocity": [0, 0, 6]}]},
    {"name": "Endding", "position": [0, 3, 3],
     "components": [{"type": "BoxCollider", "isTrigger": true}]}
  ]})";
  GameObject* line = LoadObjectsFromText(world, text, "physics.json");
  ASSERT_NE(line, nullptr);
  auto* box = line->GetComponent<BoxCollider>();
  auto* rb = line->GetComponent<Rigidbody>();
  ASSERT_TRUE(box && rb);
  EXPECT_EQ(box->size, glm::vec3(1, 2, 1));
  EXPECT_EQ(box->center, glm::vec3(0, 0.5f, 0));
  EXPECT_FLOAT_EQ(rb->mass, 2.f);
  EXPECT_TRUE(rb->freezeRotation);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_TRUE(world.Find("Endding")->GetComponent<BoxCollider>()->isTrigger);

  line->AddComponent<Probe>();
  for (int i = 0; i < 60; ++i) physics.Step(kDt);
  // 60 steps at a speed of 6 cover 6 units, and without gravity the height stays exactly 3. On the
  // way the line passes the trigger at z = 3. Only the line has a probe, so the journal holds its
  // side alone.
  EXPECT_NEAR(line->transform().position().z, 6.f, 1e-4f);  // moved by its loaded velocity
  EXPECT_EQ(line->transform().position().y, 3.f);
  EXPECT_EQ(journal, (std::vector<std::string>{"Line TriggerEnter Endding/Untagged",
                                               "Line TriggerExit Endding/Untagged"}));
}

// Works without the fixture, whose physics system exists before any object does. Here the system
// comes last and must collect what is there, leaving out the inactive object until it is switched
// on.
TEST(PhysicsSystemStart, PicksUpCollidersAlreadyInTheWorld) {
  World world;
  GameObject* line = world.CreateObject("Line");
  line->AddComponent<BoxCollider>();
  line->AddComponent<Rigidbody>()->useGravity = false;
  GameObject* hidden = world.CreateObject("Hidden");
  hidden->AddComponent<BoxCollider>();
  hidden->SetActive(false);
  PhysicsSystem physics(world);
  EXPECT_EQ(physics.physicsWorld().colliderCount(), 1u);
  EXPECT_TRUE(physics.physicsWorld().HasBody(line->GetComponent<BoxCollider>()->physicsId()));
  hidden->SetActive(true);
  EXPECT_EQ(physics.physicsWorld().colliderCount(), 2u);
}

TEST_F(PhysicsSystemTest, FrameLoopRunsFixedStepsInThePhysicsPhase) {
  GameObject* line = Box("Line", {0, 10, 0}, false, false);
  AddBody(line, false);
  // 15 frames of 1/30 s make 30 fixed steps, or 0.5 s, so the speed should match the one in the
  // kinematic test: 4.905 downwards.
  FixedFrameClock clock(1.0 / 30.0);  // two fixed steps a frame
  FrameLoop loop(clock);
  physics.Install(loop);
  // Time is shared by all tests, so it is reset before use and again at the end, where the time
  // scale is still 0.
  Time::Reset();
  loop.Run(15);  // 0.5 s
  EXPECT_NEAR(line->GetComponent<Rigidbody>()->velocity.y, -9.81f * 0.5f, 1e-3f);
  // With the time scale at 0 the frames go on but no fixed time builds up, so the falling body
  // must stay exactly where it is.
  Time::timeScale = 0;  // paused: no steps
  const float y = line->transform().position().y;
  loop.Run(5);
  EXPECT_EQ(line->transform().position().y, y);
  Time::Reset();
}

}  // namespace
}  // namespace eng
