/*
 * Exercises the event buses, one per event enumeration, where each registration ties a callback to
 * an owner component. The fixture builds a world, a scene manager and a link through which a scene
 * change sweeps the buses. Tests register callbacks, post events and mostly compare a shared list
 * of strings, which shows both who was called and in what order. The buses are reached through
 * static calls and outlive a fixture, so teardown has to sweep them too.
 */
#include "game/core/EventManager.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/core/GameEvents.h"
#include "game/core/SceneUnloadLink.h"

namespace vireon {
namespace {

using DataBus = EventManager<DataEvent>;
using MainBus = EventManager<MainSceneEvent, bool>;
using AdsBus = EventManager<GameEventForAds>;

// Has no behaviour of its own: it serves as the owner whose lifetime decides whether a callback
// still runs, and as a sender.
class Subscriber : public eng::Component {
  ENG_COMPONENT(Subscriber)
};

// A world with two scenes to move between: "Main" (the menu) and "Level".
class EventManagerTest : public ::testing::Test {
 protected:
  // Both scenes are empty, so the objects in a test are those it makes itself. A failed load here
  // is fatal and the test body does not run.
  void SetUp() override {
    for (const char* name : {"Main", "Level"})
      scenes->AddSceneSource(name, [] { return std::optional<std::string>(R"({"objects": []})"); });
    ASSERT_TRUE(scenes->LoadScene("Main"));
  }
  // Everything dies with the world; one more sweep leaves the buses empty for the next test.
  void TearDown() override {
    // Reverse order of construction: the link was built on the scene manager and the scene manager
    // on the world.
    link.reset();
    scenes.reset();
    world.reset();
    RaiseSceneUnloaded();
  }
  // The world owns the object, so the returned pointer is good only until the object or component
  // is destroyed. With kept set, the object outlives the scene it was made in.
  Subscriber* Make(const char* name, bool kept = false) {
    eng::GameObject* go = world->CreateObject(name);
    if (kept) world->DontDestroyOnLoad(go);
    return go->AddComponent<Subscriber>();
  }
  // The text is captured by value because the callback outlives this call. The callback takes only
  // a sender, so it fits the buses without a flag; tests on MainBus write their own lambdas with
  // the extra bool.
  auto Record(const std::string& what) {
    return [this, what](eng::Component*) { calls.push_back(what); };
  }

  // Declaration order matters here: each initialiser below dereferences the member above it.
  std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
  std::unique_ptr<eng::SceneManager> scenes = std::make_unique<eng::SceneManager>(*world);
  std::unique_ptr<SceneUnloadLink> link = std::make_unique<SceneUnloadLink>(*scenes);
  std::vector<std::string> calls;
};

TEST_F(EventManagerTest, DestroyedOwnerIsSkippedThenSweptOnSceneUnload) {
  Subscriber* panel = Make("MainPanel", /*kept=*/true);
  // The panel was made while Main was loaded and has to survive this change as well as the one
  // back.
  ASSERT_TRUE(scenes->LoadScene("Level"));
  Subscriber* line = Make("Line");
  Subscriber* camera = Make("Camera");
  DataBus::AddListener(DataEvent::Refresh, panel, Record("panel"));
  DataBus::AddListener(DataEvent::RefreshSkin, line, Record("line"));
  DataBus::AddListener(DataEvent::Favorite, camera, Record("camera"));
  world->Destroy(line->gameObject());  // gone at once for the bus, deleted at the frame's end

  // The only owner for this event is destroyed, so the post adds nothing and the single "panel"
  // below comes from the Refresh post.
  DataBus::PostNotification(DataEvent::RefreshSkin, nullptr);
  DataBus::PostNotification(DataEvent::Refresh, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel"}));
  EXPECT_EQ(DataBus::ListenerCount(DataEvent::RefreshSkin), 1u);  // skipped, not removed

  // Back to the menu: the level scene's objects go, and the sweep with them.
  ASSERT_TRUE(scenes->LoadScene("Main"));
  EXPECT_FALSE(DataBus::HasList(DataEvent::RefreshSkin));  // emptied list has no entry
  // The camera was not destroyed by hand: it went with the Level scene, and its registration was
  // swept just the same.
  EXPECT_FALSE(DataBus::HasList(DataEvent::Favorite));
  EXPECT_EQ(DataBus::ListenerCount(DataEvent::Refresh), 1u);  // the kept panel survives
  DataBus::PostNotification(DataEvent::Refresh, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel", "panel"}));
}

TEST_F(EventManagerTest, DestroyedComponentOnALiveObjectIsSkipped) {
  Subscriber* owner = Make("Panel");
  AdsBus::AddListener(GameEventForAds::OnGameFinished, owner, Record("ads"));
  // Only the component goes and its game object stays, so the bus has to judge the owner by the
  // component itself.
  world->Destroy(owner);
  AdsBus::PostNotification(GameEventForAds::OnGameFinished, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, SamePairRegisteredTwiceIsCalledTwiceInOrder) {
  Subscriber* owner = Make("Panel");
  int n = 0;
  // The counter is captured by reference, so both registrations share it and the numbers show the
  // order of the calls.
  auto action = [&](eng::Component*, bool) { calls.push_back("hit " + std::to_string(++n)); };
  MainBus::AddListener(MainSceneEvent::achieveHide, owner, action);
  MainBus::AddListener(MainSceneEvent::achieveHide, Make("Other"),
                       [&](eng::Component*, bool) { calls.push_back("other"); });
  MainBus::AddListener(MainSceneEvent::achieveHide, owner, action);
  MainBus::PostNotification(MainSceneEvent::achieveHide, nullptr, false);
  // The other owner sits between the two hits: calls follow registration order and are not grouped
  // by owner, and the repeated pair is not merged.
  EXPECT_EQ(calls, (std::vector<std::string>{"hit 1", "other", "hit 2"}));
}

TEST_F(EventManagerTest, RegistrationWithoutOwnerIsNeverCalled) {
  // A null owner is accepted without an exception; the registration is simply passed over when the
  // event is posted.
  AdsBus::AddListener(GameEventForAds::OnEnterGame, nullptr, Record("nobody"));
  AdsBus::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, FailureInCallbackEndsThePostAndReachesThePoster) {
  Subscriber* owner = Make("Panel");
  DataBus::AddListener(DataEvent::Refresh, owner, Record("first"));
  DataBus::AddListener(DataEvent::Refresh, owner,
                       [&](eng::Component*) { throw std::runtime_error("listener broke"); });
  DataBus::AddListener(DataEvent::Refresh, owner, Record("third"));
  EXPECT_THROW(DataBus::PostNotification(DataEvent::Refresh, nullptr), std::runtime_error);
  // All three callbacks share one live owner, so only the exception can explain why "third" is
  // absent.
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(EventManagerTest, FlagAndSenderReachTheCallback) {
  Subscriber* owner = Make("Track");
  // A different component from the owner, so passing the owner in place of the sender would fail
  // the check.
  Subscriber* sender = Make("Session");
  bool got = false;
  eng::Component* seen = nullptr;
  EventManager<GameSceneEvent, bool>::AddListener(GameSceneEvent::GameResume, owner,
                                                  [&](eng::Component* s, bool flag) {
                                                    seen = s;
                                                    got = flag;
                                                  });
  EventManager<GameSceneEvent, bool>::PostNotification(GameSceneEvent::GameResume, sender, true);
  EXPECT_EQ(seen, sender);
  EXPECT_TRUE(got);
}

TEST_F(EventManagerTest, EachEnumerationIsItsOwnBus) {
  DataBus::AddListener(DataEvent::Favorite, Make("Panel"), Record("data"));
  // Same number, other bus: nothing is registered there.
  AdsBus::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(AdsBus::HasList(GameEventForAds::OnEnterGame));
}

TEST_F(EventManagerTest, RemovingRegistrations) {
  Subscriber* a = Make("A");
  Subscriber* b = Make("B");
  MainBus::AddListener(MainSceneEvent::MainShow, a,
                       [&](eng::Component*, bool) { calls.push_back("a"); });
  MainBus::AddListener(MainSceneEvent::MainRefresh, a,
                       [&](eng::Component*, bool) { calls.push_back("a2"); });
  MainBus::AddListener(MainSceneEvent::MainShow, b,
                       [&](eng::Component*, bool) { calls.push_back("b"); });

  // Removes the owner from this one event: "a2", registered by the same owner under MainRefresh,
  // still runs below.
  MainBus::RemoveCallback(MainSceneEvent::MainShow, a);
  MainBus::PostNotification(MainSceneEvent::MainShow, nullptr, false);
  MainBus::PostNotification(MainSceneEvent::MainRefresh, nullptr, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a2"}));

  // Removes the owner from the whole bus. Unlike the scene sweep, it leaves an emptied list in
  // place, so HasList and ListenerCount can disagree.
  MainBus::RemoveListener(a);
  EXPECT_TRUE(MainBus::HasList(MainSceneEvent::MainRefresh));  // emptied, still in the map
  EXPECT_EQ(MainBus::ListenerCount(MainSceneEvent::MainRefresh), 0u);
  MainBus::RemoveListener(Make("Stranger"));  // an owner with no registrations: no change
  EXPECT_EQ(MainBus::ListenerCount(MainSceneEvent::MainShow), 1u);

  // Nothing was registered for this event, so there is no list to remove from and the call throws,
  // whereas RemoveListener with an unknown owner is quiet.
  EXPECT_THROW(MainBus::RemoveCallback(MainSceneEvent::GamePlay, a), std::out_of_range);
}

TEST_F(EventManagerTest, PostingWithNobodyRegisteredDoesNothing) {
  EXPECT_NO_THROW(DataBus::PostNotification(DataEvent::OPENGEMSPANEL, nullptr));
  // Posting must not create an entry as a side effect of looking the event up.
  EXPECT_FALSE(DataBus::HasList(DataEvent::OPENGEMSPANEL));
}

}  // namespace
}  // namespace vireon
