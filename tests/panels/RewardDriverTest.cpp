// The reward panels through the real executable: a doubled sign-in claim paid by a watched
// video, and a wheel spin, each read back from the record and the panels' dumps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
      "now 1798106400000\n"
      "panel show SIGNPANEL\n"
      "frames 2\n"
      "ad rewarded ok\n"
      "click UIManager/SignPanel/root/DoubleBtn\n"
      "wait 2\n"
      "dump record\n";
  DriverRun run = RunDriver(script, FreshDataDir("reward-sign"));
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
      "now 1798106400000\n"
      "panel show DIALPANEL\n"
      "frames 2\n"
      "secure-seed 5\n"
      "click UIManager/DialPanel/root/spinBtn\n"
      "wait 6\n"
      "dump dial\n"
      "dump record\n";
  DriverRun run = RunDriver(script, FreshDataDir("reward-dial"));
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

}  // namespace
