#include "game/core/EventManager.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/GameEvents.h"

namespace vireon {
namespace {

using DataBus = EventManager<DataEvent>;
using MainBus = EventManager<MainSceneEvent, bool>;
using AdsBus = EventManager<GameEventForAds>;

// Owners stand for scene components: alive while the pointer is held.
using Owner = std::shared_ptr<int>;
Owner MakeOwner() {
  return std::make_shared<int>(0);
}

class EventManagerTest : public ::testing::Test {
 protected:
  // Each test's owners die with it; the sweep leaves the buses empty for the next test.
  void TearDown() override {
    owners.clear();
    RaiseSceneUnloaded();
  }
  Owner Keep() { return owners.emplace_back(MakeOwner()); }
  std::vector<Owner> owners;
  std::vector<std::string> calls;
};

TEST_F(EventManagerTest, DestroyedOwnerIsSkippedThenSweptOnSceneUnload) {
  Owner panel = Keep();
  Owner line = MakeOwner();
  DataBus::AddListener(DataEvent::Refresh, panel,
                       [&](eng::Component*) { calls.push_back("panel"); });
  DataBus::AddListener(DataEvent::RefreshSkin, line,
                       [&](eng::Component*) { calls.push_back("line"); });
  line.reset();  // the level scene's line is gone, it never unregistered

  DataBus::PostNotification(DataEvent::RefreshSkin, nullptr);
  DataBus::PostNotification(DataEvent::Refresh, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel"}));
  EXPECT_EQ(DataBus::ListenerCount(DataEvent::RefreshSkin), 1u);  // skipped, not removed

  RaiseSceneUnloaded();
  EXPECT_FALSE(DataBus::HasList(DataEvent::RefreshSkin));     // emptied list has no entry
  EXPECT_EQ(DataBus::ListenerCount(DataEvent::Refresh), 1u);  // the survivor stays
  DataBus::PostNotification(DataEvent::Refresh, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"panel", "panel"}));
}

TEST_F(EventManagerTest, SamePairRegisteredTwiceIsCalledTwiceInOrder) {
  Owner owner = Keep();
  int n = 0;
  auto action = [&](eng::Component*, bool) { calls.push_back("hit " + std::to_string(++n)); };
  MainBus::AddListener(MainSceneEvent::achieveHide, owner, action);
  MainBus::AddListener(MainSceneEvent::achieveHide, Keep(),
                       [&](eng::Component*, bool) { calls.push_back("other"); });
  MainBus::AddListener(MainSceneEvent::achieveHide, owner, action);
  MainBus::PostNotification(MainSceneEvent::achieveHide, nullptr, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"hit 1", "other", "hit 2"}));
}

TEST_F(EventManagerTest, RegistrationWithoutOwnerIsNeverCalled) {
  AdsBus::AddListener(GameEventForAds::OnEnterGame, ListenerOwner{},
                      [&](eng::Component*) { calls.push_back("nobody"); });
  AdsBus::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, FailureInCallbackEndsThePostAndReachesThePoster) {
  Owner owner = Keep();
  DataBus::AddListener(DataEvent::Refresh, owner,
                       [&](eng::Component*) { calls.push_back("first"); });
  DataBus::AddListener(DataEvent::Refresh, owner,
                       [&](eng::Component*) { throw std::runtime_error("listener broke"); });
  DataBus::AddListener(DataEvent::Refresh, owner,
                       [&](eng::Component*) { calls.push_back("third"); });
  EXPECT_THROW(DataBus::PostNotification(DataEvent::Refresh, nullptr), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(EventManagerTest, FlagAndSenderReachTheCallback) {
  Owner owner = Keep();
  bool got = false;
  eng::Component* sender = reinterpret_cast<eng::Component*>(owner.get());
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
  Owner owner = Keep();
  DataBus::AddListener(DataEvent::Favorite, owner,
                       [&](eng::Component*) { calls.push_back("data"); });
  // Same number, other bus: nothing is registered there.
  AdsBus::PostNotification(GameEventForAds::OnEnterGame, nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(AdsBus::HasList(GameEventForAds::OnEnterGame));
}

TEST_F(EventManagerTest, RemovingRegistrations) {
  Owner a = Keep();
  Owner b = Keep();
  MainBus::AddListener(MainSceneEvent::MainShow, a,
                       [&](eng::Component*, bool) { calls.push_back("a"); });
  MainBus::AddListener(MainSceneEvent::MainRefresh, a,
                       [&](eng::Component*, bool) { calls.push_back("a2"); });
  MainBus::AddListener(MainSceneEvent::MainShow, b,
                       [&](eng::Component*, bool) { calls.push_back("b"); });

  MainBus::RemoveCallback(MainSceneEvent::MainShow, a);
  MainBus::PostNotification(MainSceneEvent::MainShow, nullptr, false);
  MainBus::PostNotification(MainSceneEvent::MainRefresh, nullptr, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a2"}));

  MainBus::RemoveListener(a);
  EXPECT_TRUE(MainBus::HasList(MainSceneEvent::MainRefresh));  // emptied, still in the map
  EXPECT_EQ(MainBus::ListenerCount(MainSceneEvent::MainRefresh), 0u);
  MainBus::RemoveListener(MakeOwner());  // an owner with no registrations: no change
  EXPECT_EQ(MainBus::ListenerCount(MainSceneEvent::MainShow), 1u);

  EXPECT_THROW(MainBus::RemoveCallback(MainSceneEvent::GamePlay, a), std::out_of_range);
}

TEST_F(EventManagerTest, PostingWithNobodyRegisteredDoesNothing) {
  EXPECT_NO_THROW(DataBus::PostNotification(DataEvent::OPENGEMSPANEL, nullptr));
  EXPECT_FALSE(DataBus::HasList(DataEvent::OPENGEMSPANEL));
}

}  // namespace
}  // namespace vireon
