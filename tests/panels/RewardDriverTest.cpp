// The reward panels through the real executable: a doubled sign-in claim paid by a watched
// video, and a wheel spin, each read back from the record and the panels' dumps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "tests/driver/DriverRun.h"

namespace {

nlohmann::json Dump(const DriverRun& run, const std::string& key) {
  nlohmann::json last;
  for (const std::string& line : run.lines) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains(key)) last = j;
  }
  return last;
}

TEST(RewardDriver, DoubledSignInClaimThroughTheAdFacade) {
  const std::string script =
      "panel show SIGNPANEL\n"
      "frames 2\n"
      "ad rewarded ok\n"
      "click UIManager/SignPanel/root/DoubleBtn\n"
      "wait 2\n"
      "dump record\n";
  // The clock starts there: a later `now` back from the system's time would be a clock set back.
  DriverRun run = RunDriver(script, FreshDataDir("reward-sign"), "--now 1798106400000");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  nlohmann::json record = Dump(run, "SignRate");
  ASSERT_FALSE(record.is_null()) << run.errors;
  EXPECT_EQ(record["SignRate"].size(), 1u);
  // Day 1 of the first cycle, doubled: ten minutes of unlimited energy from now.
  EXPECT_EQ(record["InfinitePowerTime"].get<int64_t>(), 1798106400000 + 10 * 60000);
  EXPECT_EQ(record["WatchVideoCount"].get<int>(), 1);
}

TEST(RewardDriver, SeededWheelSpinGrantsTheLitPrize) {
  const std::string script =
      "panel show DIALPANEL\n"
      "frames 2\n"
      "secure-seed 5\n"
      "click UIManager/DialPanel/root/spinBtn\n"
      "wait 6\n"
      "dump dial\n"
      "dump record\n";
  DriverRun run = RunDriver(script, FreshDataDir("reward-dial"), "--now 1798106400000");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  nlohmann::json dial = Dump(run, "litSteps");
  ASSERT_FALSE(dial.is_null()) << run.errors;
  const int prize = dial["drawType"];
  EXPECT_EQ(dial["litSteps"].get<int>(), prize + 25);
  EXPECT_EQ(dial["litLight"].get<int>(), prize);
  EXPECT_TRUE(dial["ad"].get<bool>()) << "the video spins follow the free one";
  EXPECT_EQ(dial["left"], "5");
  nlohmann::json record = Dump(run, "FreeDialTime");
  EXPECT_EQ(record["FreeDialTime"].get<int64_t>(), 1798106400000);
}

// Ten watched videos in the skin panel pay for a skin; the purchase puts it on, and level 0's
// line wears it.
TEST(RewardDriver, BoughtSkinIsWornInLevelZero) {
  const std::string dir = FreshDataDir("reward-skin");
  std::string script = "wait 8\npanel show SKINPANEL\nframes 2\n";
  for (int i = 0; i < 10; ++i)
    script += "ad rewarded ok\nclick UIManager/SkinPanel/root/videoBtn\nwait 1.5\n";
  script +=
      "secure-seed 4\n"
      "click UIManager/SkinPanel/root/unlockMask\n"
      "wait 0.5\n"
      "dump record\n"
      "click UIManager/SkinPanel/root/closeBtn\n"
      "wait 0.5\n"
      "level Minuet\n"
      "auto on\n"
      "start\n"
      "wait 3\n"
      "screenshot " +
      dir +
      "/level-skin.png\n"
      "dump session\n";
  DriverRun run = RunDriver(script, dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  nlohmann::json record = Dump(run, "UseSkin");
  ASSERT_FALSE(record.is_null()) << run.errors;
  const int skin = record["UseSkin"];
  EXPECT_NE(skin, 0);
  EXPECT_EQ(record["Diamond"].get<int>(), 0) << "300 gems from ten videos, all spent";
  EXPECT_EQ(record["WatchVideoCount"].get<int>(), 10);
  nlohmann::json session = Dump(run, "line");
  ASSERT_FALSE(session.is_null());
  const std::string worn = session["line"]["mainObjects"]["CurSkin"];
  EXPECT_NE(worn.find("skin_"), std::string::npos) << worn;
  EXPECT_TRUE(std::filesystem::file_size(dir + "/level-skin.png") > 0);
}

// The wheel's last video spin of the day, then its close: the menu's red dot goes out at once,
// without waiting for the menu to redraw itself.
TEST(RewardDriver, ClosingTheWheelRedrawsTheMenusRedDot) {
  const std::string dir = FreshDataDir("reward-dial-red");
  const std::string seed = dir + ".seed.json";
  const nlohmann::json record = {{"newPlayer", false},
                                 {"SignRate", {1798106400000}},
                                 {"FreeDialTime", 1798106400000},
                                 {"VideoSpinCount", 4}};
  std::ofstream(seed) << nlohmann::json{{"Vireon2_0530", record.dump()}}.dump();
  const std::string script =
      "net on\nboot fill 0\nawait panel MainPanel 20\nframes 30\ndump menu\n"
      "click UIManager/MainPanel/MainNode/DialBtn\nframes 5\nsecure-seed 5\nad rewarded ok\n"
      "click UIManager/DialPanel/root/spinBtn\nwait 7\n"
      "click UIManager/DialPanel/root/closeBtn\nframes 1\ndump menu\n";
  DriverRun run = RunDriver(script, dir, "--now 1798106400000 --seed-prefs '" + seed + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<nlohmann::json> menus;
  for (const std::string& line : run.lines) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("panel")) menus.push_back(j);
  }
  ASSERT_EQ(menus.size(), 2u) << run.errors;
  EXPECT_TRUE(menus[0]["panel"]["dialRed"].get<bool>()) << "one video spin left";
  EXPECT_FALSE(menus[1]["panel"]["dialRed"].get<bool>()) << "none left once the wheel closes";
}

}  // namespace
