// The current instance of a process-wide service stays right whatever order instances die in.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace {

TEST(CurrentInstance, TheLastLiveWorldIsCurrentWhicheverDiesFirst) {
  auto a = std::make_unique<eng::World>();
  auto b = std::make_unique<eng::World>();
  auto c = std::make_unique<eng::World>();
  EXPECT_EQ(eng::World::Current(), c.get());
  a.reset();  // out of creation order
  EXPECT_EQ(eng::World::Current(), c.get());
  c.reset();
  EXPECT_EQ(eng::World::Current(), b.get());
  b.reset();
  EXPECT_EQ(eng::World::Current(), nullptr);
}

TEST(CurrentInstance, SceneManagersFollowTheSameRule) {
  eng::World world;
  auto a = std::make_unique<eng::SceneManager>(world);
  auto b = std::make_unique<eng::SceneManager>(world);
  a.reset();
  EXPECT_EQ(eng::SceneManager::Current(), b.get());
  b.reset();
  EXPECT_EQ(eng::SceneManager::Current(), nullptr);
}

}  // namespace
