// Loading a stored record: old formats, damaged text, missing and unknown keys.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "game/progress/PlayerLocalData.h"
#include "tests/progress/ScratchPrefs.h"

namespace vireon {
namespace {

using P = PlayerLocalData;
const std::string kKey = "Vireon2_0530";

// Matches part of a line, so a test need not know the full wording. Tests call ClearRecent before
// the load, or a line from an earlier test could satisfy the search.
bool Logged(const std::string& part) {
  for (const auto& line : eng::log::Recent())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// A new player's record as it stands once loaded: with the clock's mark of this run.
PlayerData Fresh() {
  // Call this after PullData: it copies FurthestTime out of the loaded record, since that value
  // comes from the clock and cannot be written down in a test. A comparison with Fresh() therefore
  // checks the other fields and says nothing about FurthestTime.
  PlayerData d;
  d.FurthestTime = P::Record().FurthestTime;
  return d;
}

nlohmann::ordered_json StoredRecord(const testing::ScratchPrefs& store) {
  return nlohmann::ordered_json::parse(store.Durable(kKey));
}

TEST(PlayerRecordLoadTest, RecordWithFourLevelsIsPaddedToSix) {
  PlayerData old;
  old.LevelRate = {100, 55, 0, 12};
  old.LevelCrown = {3, 1, 0, 0};
  old.Diamond = 321;
  testing::ScratchPrefs store;
  store.Seed(kKey, old.ToJson());

  P::PullData(store.store);
  EXPECT_EQ(P::Record().LevelRate, (std::vector<int>{100, 55, 0, 12, 0, 0}));
  EXPECT_EQ(P::Record().LevelCrown, (std::vector<int>{3, 1, 0, 0, 0, 0}));
  EXPECT_EQ(P::Record().Diamond, 321);
  // No Modif call was made, so the padded lists reached storage through the load itself.
  EXPECT_EQ(StoredRecord(store)["LevelRate"].size(), 6u);  // saved at load
}

TEST(PlayerRecordLoadTest, SongBestsLoadHeldAndAbsentInOlderRecords) {
  const std::string song = "00112233445566778899aabbccddeeff";
  testing::ScratchPrefs store;
  // A record from before imported songs: no SongBests key, nothing lost, none set aside.
  PlayerData old;
  old.Diamond = 12;
  // Writing a current record and erasing one key gives the older format without a hand-written
  // text that would go stale as fields are added.
  auto text = nlohmann::ordered_json::parse(old.ToJson());
  text.erase("SongBests");
  store.Seed(kKey, text.dump());
  P::PullData(store.store);
  EXPECT_EQ(P::Record().Diamond, 12);
  EXPECT_TRUE(P::Record().SongBests.empty());
  EXPECT_FALSE(store.DurableHas("Vireon2_0530.unreadable.1"));

  // Values out of range are held, keys that are no digest dropped.
  text["SongBests"] = {{song, {{"rate", {100, 250, -4}}, {"crown", {1, 7}}}},
                       {"../not-a-digest", {{"rate", {1}}}}};
  store.Seed(kKey, text.dump());
  P::PullData(store.store);
  ASSERT_EQ(P::Record().SongBests.size(), 1u);
  // 250 is held at 100 and -4 at 0. The crown list has two entries, so 7 becomes 3 and the absent
  // third entry reads 0.
  EXPECT_EQ(P::Record().SongBests.at(song).rate, (std::array<int, 3>{100, 100, 0}));
  EXPECT_EQ(P::Record().SongBests.at(song).crown, (std::array<int, 3>{1, 3, 0}));

  // A wrong shape is a wrong type: the new-player value, the text kept.
  text["SongBests"] = {{song, {{"rate", {1, 2, 3, 4}}}}};
  // A list of four does not fit the three difficulties. The separate store starts without a
  // set-aside copy, so the one found below must come from this load.
  testing::ScratchPrefs bad;
  bad.Seed(kKey, text.dump());
  P::PullData(bad.store);
  EXPECT_TRUE(P::Record().SongBests.empty());
  EXPECT_TRUE(bad.DurableHas("Vireon2_0530.unreadable.1"));
}

TEST(PlayerRecordLoadTest, StoredRecordRoundTrips) {
  PlayerData d;
  d.SignRate = {1'766'448'000'000, 1'766'534'400'000};
  d.ReducePowerTime = 4'102'444'800'000;  // needs 64 bits
  // Has to lie beyond ReducePowerTime, here by 100,000 ms. With an earlier mark the load would cut
  // that time down and the round trip would fail.
  d.FurthestTime = 4'102'444'900'000;     // the clock once read 2100: later times are held
  d.OwnSkins = {0, 4, 10};
  d.IsProtocol = true;
  d.newPlayer = false;
  d.SongBests["00112233445566778899aabbccddeeff"] = {{10, 20, 30}, {0, 1, 3}};
  testing::ScratchPrefs store;
  store.Seed(kKey, d.ToJson());
  P::PullData(store.store);
  EXPECT_EQ(P::Record(), d);
  EXPECT_EQ(store.Durable(kKey), d.ToJson());
}

TEST(PlayerRecordLoadTest, UnreadableTextIsKeptAndTheGameStartsFresh) {
  const std::string damaged = "{\"CurrentLevel\": 2, \"Diamond\": 9";  // cut short by a crash
  testing::ScratchPrefs store;
  store.Seed(kKey, damaged);
  eng::log::ClearRecent();

  P::PullData(store.store);
  EXPECT_EQ(P::Record(), Fresh());
  EXPECT_EQ(store.Durable("Vireon2_0530.unreadable.1"), damaged);
  EXPECT_EQ(store.Durable(kKey), Fresh().ToJson());
  EXPECT_TRUE(Logged("kept it as \"Vireon2_0530.unreadable.1\""));

  // A second damaged record never replaces the first copy.
  store.Seed(kKey, "[1, 2, 3]");
  P::PullData(store.store);
  EXPECT_EQ(store.Durable("Vireon2_0530.unreadable.1"), damaged);
  EXPECT_EQ(store.Durable("Vireon2_0530.unreadable.2"), "[1, 2, 3]");
}

TEST(PlayerRecordLoadTest, NumberUnderTheRecordKeyIsKept) {
  testing::ScratchPrefs store;
  store.store.SetInt(kKey, 42);  // as `prefs Vireon2_0530 42` would leave it
  ASSERT_TRUE(store.store.Save());
  P::PullData(store.store);
  EXPECT_EQ(P::Record(), Fresh());
  // A second store reads the file itself, which shows that the copy reached the disk and is still
  // a number, not text.
  eng::PrefsStore onDisk;
  onDisk.Load(store.file);
  EXPECT_EQ(onDisk.GetInt("Vireon2_0530.unreadable.1"), 42);
  EXPECT_EQ(onDisk.GetString(kKey), Fresh().ToJson());
}

TEST(PlayerRecordLoadTest, MissingKeysTakeNewPlayerValuesUnknownKeysAreDropped) {
  testing::ScratchPrefs store;
  store.Seed(kKey, R"({"Diamond": 77, "OpenBGM": false, "Coins": 5, "LevelRate": [90]})");
  eng::log::ClearRecent();
  P::PullData(store.store);

  PlayerData expected = Fresh();
  expected.Diamond = 77;
  expected.OpenBGM = false;
  expected.LevelRate = {90, 0, 0, 0, 0, 0};
  EXPECT_EQ(P::Record(), expected);
  const auto stored = StoredRecord(store);
  EXPECT_FALSE(stored.contains("Coins"));
  // An equal count, with Coins gone, means the keys absent from the seeded text were written out
  // too.
  EXPECT_EQ(stored.size(), PlayerData::Keys().size());
  EXPECT_TRUE(Logged("unknown keys dropped: Coins"));
  EXPECT_FALSE(store.DurableHas("Vireon2_0530.unreadable.1"));  // nothing of value was lost
}

TEST(PlayerRecordLoadTest, WrongTypesFallBackAndTheOriginalIsKept) {
  struct Case {
    const char* text;
    const char* badKey;
  };
  // Each text pairs one bad value with a good Heart, to show that the fallback works key by key.
  // 3000000000 is a whole number but exceeds 2147483647, and IsRate rejects 1 because a number is
  // not a bool.
  const Case cases[] = {
      {R"({"Diamond": "lots", "Heart": 4})", "Diamond"},
      {R"({"Diamond": 2.5, "Heart": 4})", "Diamond"},
      {R"({"Diamond": 3000000000, "Heart": 4})", "Diamond"},  // beyond 32 bits
      {R"({"OwnSkins": [0, "4"], "Heart": 4})", "OwnSkins"},
      {R"({"IsRate": 1, "Heart": 4})", "IsRate"},
      {R"({"SignRate": {"a": 1}, "Heart": 4})", "SignRate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new store for each case keeps the copy's number at 1.
    testing::ScratchPrefs store;
    store.Seed(kKey, c.text);
    eng::log::ClearRecent();
    P::PullData(store.store);
    EXPECT_EQ(P::Record().Heart, 4);  // the readable values stay
    const auto stored = StoredRecord(store);
    EXPECT_EQ(stored[c.badKey], nlohmann::ordered_json::parse(PlayerData{}.ToJson())[c.badKey]);
    EXPECT_EQ(store.Durable("Vireon2_0530.unreadable.1"), c.text);
    EXPECT_TRUE(Logged(std::string("wrong type for ") + c.badKey));
  }
}

TEST(PlayerRecordLoadTest, ShortTaskClaimArrayIsPadded) {
  testing::ScratchPrefs store;
  store.Seed(kKey, R"({"TaskScoreGetCount": [2]})");
  P::PullData(store.store);
  // The 2 keeps its position, and the zeros are added behind it.
  EXPECT_EQ(P::Record().TaskScoreGetCount, (std::vector<int>{2, 0, 0, 0}));
}

TEST(PlayerRecordLoadTest, FailedSaveIsLogged) {
  testing::ScratchPrefs scratch;
  std::ofstream(scratch.dir / "blocker") << "a file where the folder should be";
  eng::PrefsStore store;
  // The parent of this path is a regular file, so prefs.json cannot be created there and the save
  // must fail, whatever rights the user running the tests has.
  store.Load(scratch.dir / "blocker" / "prefs.json");
  eng::log::ClearRecent();
  P::PullData(store);
  EXPECT_TRUE(Logged("could not be saved"));
  EXPECT_EQ(P::Record(), Fresh());  // the game goes on with the record in memory
}

}  // namespace
}  // namespace vireon
