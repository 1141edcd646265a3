// The facade through the real game executable: armed outcomes reach the caller on a later
// frame, interstitials are spaced, events land in this run's analytics.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DriverRun.h"

using nlohmann::json;

namespace {

json LastDump(const DriverRun& run, const char* key) {
  for (auto it = run.lines.rbegin(); it != run.lines.rend(); ++it) {
    json j = json::parse(*it, nullptr, false);
    if (j.is_object() && j.contains(key)) return j;
  }
  return {};
}

}  // namespace

TEST(AdsDriver, ArmedRewardedOutcomesAndAnalytics) {
  const std::string script =
      "ad rewarded ok\n"
      "ad request rewarded video_get_energy_powerPanel\n"
      "dump ads\n"
      "frames 2\n"
      "dump ads\n"
      "ad rewarded skip\n"
      "ad request rewarded video_get_dial_dialPanel\n"
      "frames 2\n"
      "dump ads\n"
      "dump analytics\n";
  auto run = RunDriver(script, FreshDataDir("ads_rewarded"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_GE(run.lines.size(), 4u);
  // The callback waits for the main-thread queue: nothing the same frame.
  EXPECT_EQ(json::parse(run.lines[0])["requests"][0]["done"], false);
  const json after = json::parse(run.lines[1])["requests"];
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]["ok"], true);
  const json skipped = json::parse(run.lines[2])["requests"];
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[1]["ok"], false);
  const json events = LastDump(run, "events")["events"];
  bool sawComplete = false;
  for (const auto& e : events)  // label = placement name
    if (e["event"] == "AdMobRewardAdShowComplete" && e["label"] == "video_get_energy_powerPanel")
      sawComplete = true;
  EXPECT_TRUE(sawComplete) << events.dump();
}

TEST(AdsDriver, SecondInterstitialWithin30sShowsNothingAndSucceeds) {
  const std::string script =
      "ad interstitial ok\n"
      "ad request interstitial\n"
      "frames 2\n"
      "dump ads\n"
      "wait 10\n"
      "ad request interstitial\n"
      "frames 2\n"
      "dump ads\n";
  auto run = RunDriver(script, FreshDataDir("ads_inter"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 2u);
  const json first = json::parse(run.lines[0]);
  EXPECT_EQ(first["lastInterstitialPath"], "Admob");
  const json second = json::parse(run.lines[1]);
  const json results = second["requests"];
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["ok"], true);
  EXPECT_EQ(results[1]["ok"], true);                     // the spacing gate reports success...
  EXPECT_EQ(second["lastInterstitialPath"], "Spacing");  // ...and shows nothing
  EXPECT_EQ(second["overlay"]["showing"], nullptr);
}
