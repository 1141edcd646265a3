#include <gtest/gtest.h>

#include "engine/io/Log.h"

TEST(Log, PassesChineseThroughUnchanged) {
  eng::log::ClearRecent();
  eng::log::Info("下载完成 {}", 3);
  auto lines = eng::log::Recent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "下载完成 3");
}
