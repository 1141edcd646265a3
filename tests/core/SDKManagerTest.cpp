/*
 * Checks how SDKManager adds services to its root object and releases them on quit, and how
 * Singleton keeps its instance. The two services write their Init and Release calls to one shared
 * list, whose order is the result compared. An SDKManager component must exist before a service
 * can be added.
 */
#include "game/core/SDKManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace vireon {
namespace {

// Shared by the whole file, so a test that compares it clears it first.
std::vector<std::string> events;

class FirstService : public Singleton<FirstService> {
  ENG_COMPONENT(FirstService)
 public:
  void Init() override { events.push_back("init first"); }
  void Release() override { events.push_back("release first"); }
};

class SecondService : public Singleton<SecondService> {
  ENG_COMPONENT(SecondService)
 public:
  void Init() override { events.push_back("init second"); }
  void Release() override { events.push_back("release second"); }
};

TEST(SDKManagerTest, ServicesAddedOnceAndReleasedInReverse) {
  events.clear();
  eng::World world;
  EXPECT_EQ(SDKManager::AddSingleton<FirstService>(), nullptr);  // no root yet
  world.CreateObject("SDKManager")->AddComponent<SDKManager>();
  ASSERT_NE(SDKManager::rootObject(), nullptr);

  EXPECT_EQ(FirstService::GetInstance(), nullptr);
  FirstService* first = SDKManager::AddSingleton<FirstService>();
  SDKManager::AddSingleton<SecondService>();
  EXPECT_EQ(SDKManager::AddSingleton<FirstService>(), first);  // second add: same service
  EXPECT_EQ(FirstService::GetInstance(), first);
  EXPECT_EQ(first->gameObject(), SDKManager::rootObject());
  // Two, not three: the refused add before the root existed and the repeated add left no release
  // action.
  EXPECT_EQ(SDKManager::ReleaseActionCount(), 2u);

  SDKManager::OnApplicationQuit();
  SDKManager::OnApplicationQuit();  // runs once
  // The later service goes first, and each name appears once per phase despite the second add and
  // the second quit.
  EXPECT_EQ(events, (std::vector<std::string>{"init first", "init second", "release second",
                                              "release first"}));
}

TEST(SDKManagerTest, SetInstanceKeepsTheFirst) {
  eng::World world;
  // Added directly, not through AddSingleton, so the test itself chooses which instance is set
  // first.
  auto* a = world.CreateObject("a")->AddComponent<SecondService>();
  auto* b = world.CreateObject("b")->AddComponent<SecondService>();
  Singleton<SecondService>::SetInstance(a);
  Singleton<SecondService>::SetInstance(b);
  EXPECT_EQ(SecondService::GetInstance(), a);
}

TEST(SDKManagerTest, ClearCanvasDestroysItsChildren) {
  eng::World world;
  eng::GameObject* canvas = world.CreateObject("Canvas");
  world.CreateObject("one", &canvas->transform());
  world.CreateObject("two", &canvas->transform());
  SDKManager::ClearCanvas();
  // Queued destroys take effect only in the flush, so the children are counted after it.
  world.FlushDestroys();
  EXPECT_EQ(canvas->transform().childCount(), 0);
}

}  // namespace
}  // namespace vireon
