// The driver's user-interface commands, through the real executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/driver/DriverRun.h"

using nlohmann::json;

TEST(UiDriver, ClickPressesAButtonAndFailsLoudlyOtherwise) {
  const std::string scene = std::string(VIREON_UI_FIXTURES) + "/ButtonScene.json";
  auto run = RunDriver(
      "frames 2\nclick UI/Btn\ndump log\nclick UI/Hidden\nclick UI/Off\nclick UI/Nowhere\n"
      "click UI/Btn/Label\ndump object UI/Btn\ndump object UI/Btn/Label\ndump panels\n",
      FreshDataDir("ui-click"), "--scene " + scene);
  EXPECT_EQ(run.exitCode, 1);
  // The button's handler name reached the lookup (nothing in this scene offers it).
  ASSERT_GE(run.lines.size(), 4u) << run.errors;
  // The ASSERT_GE above leaves the test early on short output, so indexes 0 to 3 are in range from
  // here on.
  EXPECT_NE(run.lines[0].find("no handler named 'onPingBtnClick'"), std::string::npos)
      << run.lines[0];
  EXPECT_NE(run.errors.find("'Hidden' is hidden"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("'Off' is not interactable"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("no object at 'UI/Nowhere'"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("'Label' carries no button"), std::string::npos) << run.errors;
  const std::string btn = run.lines[1], label = run.lines[2];
  EXPECT_NE(btn.find("onPingBtnClick"), std::string::npos) << btn;
  EXPECT_NE(btn.find("UI/btn_green"), std::string::npos) << btn;
  EXPECT_NE(btn.find("interactable"), std::string::npos) << btn;
  EXPECT_NE(label.find("开启自动模式"), std::string::npos) << label;
  EXPECT_EQ(json::parse(run.lines[3])["panels"], json::array());
}
