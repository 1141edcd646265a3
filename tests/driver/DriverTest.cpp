/*
 * Feeds short scripts to the real executable and checks its exit code, its error text and the JSON
 * line that each dump prints. Each test takes a data folder of its own, emptied first; tests about
 * stored data run the program twice on one folder without emptying it in between.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "DriverRun.h"

using nlohmann::json;

TEST(Driver, RunsFramesAndReportsTime) {
  auto run = RunDriver("frames 30\nwait 1.5\ndump scene\nquit\n", FreshDataDir("frames"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 1u);
  json j = json::parse(run.lines[0]);
  // 30 frames and then 1.5 seconds at 60 frames a second make 30 + 90 = 120, which is 2.0 seconds
  // of game time.
  EXPECT_EQ(j["frame"], 120);
  EXPECT_NEAR(j["time"].get<double>(), 2.0, 1e-6);
}

TEST(Driver, FailedCommandsPrintAnErrorAndFailTheRun) {
  auto run = RunDriver("frames x\ndump object Nowhere\nnope\nframes 1\n", FreshDataDir("errors"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("driver line 1"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("driver line 3: 'nope': unknown command"), std::string::npos);
}

TEST(Driver, PrefsPersistAcrossRuns) {
  const std::string dir = FreshDataDir("prefs");
  auto first = RunDriver("prefs level 3\nprefs name \"a b\"\n", dir);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  // Same folder, not made fresh again, so the values can only come from what the first run stored.
  auto second = RunDriver("dump prefs\ndump prefs level\n", dir);
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  ASSERT_EQ(second.lines.size(), 2u);
  const json all = json::parse(second.lines[0]);
  EXPECT_EQ(all["level"], 3);
  EXPECT_EQ(all["name"], "a b");
  EXPECT_EQ(json::parse(second.lines[1])["value"], 3);
}

TEST(Driver, SeedPrefsAndWallClock) {
  const std::string dir = FreshDataDir("seed");
  // Beside the data folder, not in it, so the program still starts with an empty one.
  const std::string seed = dir + "/../seed.json";
  FILE* f = fopen(seed.c_str(), "w");
  fputs(R"({"coins": 5, "who": "下载"})", f);
  fclose(f);
  auto run = RunDriver("dump prefs who\n", dir, "--seed-prefs '" + seed + "' --now 1000");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(json::parse(run.lines[0])["value"], "下载");
}

TEST(Driver, FreshDataFolderStoresTheNewPlayerAtOnce) {
  const std::string dir = FreshDataDir("fresh-record");
  // The clock is part of the record (its furthest time seen): both runs read the same one.
  auto run = RunDriver("dump record\n", dir, "--now 1798106400000");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // A second run without any change reads back exactly what the first one stored.
  auto again = RunDriver("dump prefs Vireon2_0530\n", dir, "--now 1798106400000");
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  const std::string stored = json::parse(again.lines[0])["value"];
  // The stored value is itself JSON text held in a string, so this compares it character by
  // character, key order included.
  EXPECT_EQ(stored, run.lines[0]);
  // rfind with position 0 can only match at the start, which makes this a prefix test.
  EXPECT_EQ(stored.rfind("{\"CurrentLevel\":0,\"UnlockLevel\":[0],", 0), 0u);
  EXPECT_NE(stored.find("\"newPlayer\":true,\"FurthestTime\":1798106400000,\"SongBests\":{}}"),
            std::string::npos);
}

// A scene whose names hold a lone surrogate escape: every dump still prints one JSON line, with
// U+FFFD where the name cannot be UTF-8, and the run ends well.
TEST(Driver, DumpsOfNamesThatAreNotUtf8StayJson) {
  const std::string dir = FreshDataDir("utf8");
  const std::string scene = dir + "/names.json";
  {
    std::FILE* f = std::fopen(scene.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // In a raw string the escape reaches the file as plain text, and the program's own JSON reader
    // has to deal with it.
    std::fputs(R"({"objects": [{"name": "root", "children": [{"name": "a\udc00b"}]}]})", f);
    std::fclose(f);
  }
  auto run = RunDriver("frames 1\ndump scene\ndump object root\n", dir, "--scene '" + scene + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 2u);
  for (const std::string& line : run.lines) EXPECT_TRUE(json::accept(line)) << line;
  const json root = json::parse(run.lines[1]);
  ASSERT_EQ(root["children"].size(), 1u);
  // U+DC00 written as UTF-8 would take three bytes, ED B0 80, and each becomes its own U+FFFD,
  // hence three. The literal is split because b is a hex digit and would be read as part of the
  // last escape.
  EXPECT_EQ(root["children"][0],
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b")
      << run.lines[1];
}
