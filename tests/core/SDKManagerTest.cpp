#include "game/core/SDKManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vireon {
namespace {

std::vector<std::string> events;

class FirstService : public Singleton<FirstService> {
 public:
  void Init() override { events.push_back("init first"); }
  void Release() override { events.push_back("release first"); }
};

class SecondService : public Singleton<SecondService> {
 public:
  void Init() override { events.push_back("init second"); }
  void Release() override { events.push_back("release second"); }
};

TEST(SDKManagerTest, ServicesAddedOnceAndReleasedInReverse) {
  events.clear();
  EXPECT_EQ(Singleton<FirstService>::GetInstance(), nullptr);
  FirstService* first = SDKManager::AddSingleton<FirstService>();
  SDKManager::AddSingleton<SecondService>();
  EXPECT_EQ(SDKManager::AddSingleton<FirstService>(), first);  // second add: same service
  EXPECT_EQ(FirstService::GetInstance(), first);
  EXPECT_EQ(SDKManager::ReleaseActionCount(), 2u);

  SDKManager::OnApplicationQuit();
  SDKManager::OnApplicationQuit();  // runs once
  EXPECT_EQ(events, (std::vector<std::string>{"init first", "init second", "release second",
                                              "release first"}));
}

TEST(SDKManagerTest, SetInstanceKeepsTheFirst) {
  struct Local : Singleton<Local> {};
  Local a, b;
  Singleton<Local>::SetInstance(&a);
  Singleton<Local>::SetInstance(&b);
  EXPECT_EQ(Local::GetInstance(), &a);
}

}  // namespace
}  // namespace vireon
