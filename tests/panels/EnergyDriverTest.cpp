// The user-data bar and the energy panel through the real executable, from the boot: the bar
// over the menu counts down and gains a point, and the energy panel's buttons pay.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "DriverRun.h"

using nlohmann::json;

namespace {

constexpr long long kNow = 1767225600000;  // 2026-01-01 00:00 UTC

// Returns the text of the first component that has one. The "?" fallback matches none of the
// expected strings, so an object without text fails its check.
std::string TextOf(const json& object) {
  for (const auto& c : object["components"])
    if (c.contains("text")) return c["text"];
  return "?";
}

TEST(EnergyDriver, TheBarOverTheMenuCountsDownGainsAPointAndTheEnergyPanelPays) {
  const std::string dir = FreshDataDir("energy-driver");
  const std::string seed = dir + ".seed.json";
  // The clock started 170 s ago and a point takes 180 s, so the bar opens with 10 s left.
  const json record = {{"newPlayer", false},
                       {"IsProtocol", true},
                       {"IsProtocolNew", true},
                       {"Diamond", 60},
                       {"Power", 8},
                       {"ReducePowerTime", kNow - 170000},
                       {"SignRate", {kNow - 3600000}}};
  // The record is stored as a string holding JSON, not as a nested object, hence the inner dump().
  std::ofstream(seed) << json{{"Vireon2_0530", record.dump()}}.dump();
  const std::string bar = "dump object UIManager/UserDataPanel/";
  // The wall clock moves only by the `now +` lines: 9 s takes the countdown from 10 to 1, and 1 s
  // more brings the point. Each `wait 1` gives the bar time to tick.
  DriverRun run =
      RunDriver("boot fill 0.5\nawait panel MainPanel 20\nframes 2\n" + bar + "timeRow/timeText\n" +
                    bar + "powerBar/power\nnow +9000\nwait 1\n" + bar +
                    "timeRow/timeText\nnow +1000\nwait 1\n" + bar + "powerBar/power\n" +
                    "click UIManager/UserDataPanel/powerBar\nframes 40\n"
                    "click UIManager/PowerPanel/root/Exchange2\nwait 1.3\n" +
                    bar + "powerBar/power\ndump record\nquit\n",
                dir, "--now " + std::to_string(kNow) + " --seed-prefs '" + seed + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<json> d;
  // Only lines that start with a brace are dumps. Six are expected, in script order.
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') d.push_back(json::parse(l));
  ASSERT_EQ(d.size(), 6u) << run.errors;
  EXPECT_EQ(TextOf(d[0]), "00:00:10");
  EXPECT_EQ(TextOf(d[1]), "8/10");
  EXPECT_EQ(TextOf(d[2]), "00:00:01");
  EXPECT_EQ(TextOf(d[3]), "9/10");
  // The exchange adds 10 energy for 50 gems and may pass the cap: 9 becomes 19, and 60 gems become
  // 10.
  EXPECT_EQ(TextOf(d[4]), "19/10");
  EXPECT_EQ(d[5]["Diamond"], 10);
  EXPECT_EQ(d[5]["ReducePowerTime"], kNow + 10000);  // restarted when the point came
}

}  // namespace
