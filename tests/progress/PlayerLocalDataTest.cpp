/*
 * Runs the static player record through its Modif and Reset calls and checks both results of a
 * change: the durable preferences text and the events posted on the data bus. The fixture loads a
 * new player from empty preferences, so each test starts from default values with its counters at
 * zero. A change goes into the record in memory, then into storage as one JSON text, and then out
 * as a Refresh that the fixture's listener counts. Record and bus are reached through static calls
 * and outlive a test, so set-up loads afresh and teardown clears the listeners.
 */
#include "game/progress/PlayerLocalData.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "tests/progress/ScratchPrefs.h"

namespace vireon {
namespace {

// An empty component that serves as the owner AddListener asks for; it has no behaviour that could
// disturb the counts.
class Counter : public eng::Component {
  ENG_COMPONENT(Counter)
};

using P = PlayerLocalData;
using DataBus = EventManager<DataEvent>;
const std::string kKey = "Vireon2_0530";

// A fresh player on an empty preferences file, counting the posts that follow.
class PlayerLocalDataTest : public ::testing::Test {
 protected:
  // The listeners are in place before the load, and the counts are cleared after it. Loading a new
  // player already saves the record, and a post made on the way must not enter the exact counts
  // the tests expect.
  void SetUp() override {
    DataBus::AddListener(DataEvent::Refresh, owner, [this](eng::Component*) { ++refreshes; });
    DataBus::AddListener(DataEvent::RefreshSkin, owner, [this](eng::Component*) { ++skinPosts; });
    P::PullData(prefs.store);
    refreshes = skinPosts = 0;
  }
  // The world goes first and takes the owner components with it, so RemoveRedundancies runs when
  // the listeners have lost their owners. The listeners capture this fixture by pointer; calling
  // one after the fixture is gone would write to a destroyed object.
  void TearDown() override {
    world.reset();
    DataBus::RemoveRedundancies();
  }
  eng::Component* MakeOwner() { return world->CreateObject("Panel")->AddComponent<Counter>(); }
  // Parses the durable text, not the record in memory, so a change that has not been saved still
  // shows its old value here. The ordered JSON type keeps keys as written, which the key order
  // test needs.
  nlohmann::ordered_json Stored() const {
    return nlohmann::ordered_json::parse(prefs.Durable(kKey));
  }

  testing::ScratchPrefs prefs;
  // Must stay declared above owner: members are initialised in declaration order, and MakeOwner
  // already uses the world.
  std::unique_ptr<eng::World> world = std::make_unique<eng::World>();
  eng::Component* owner = MakeOwner();
  int refreshes = 0;
  int skinPosts = 0;
};

TEST_F(PlayerLocalDataTest, NewPlayerIsSavedAtOnceWithKeysInRecordOrder) {
  const auto stored = Stored();
  std::vector<std::string> keys;
  for (const auto& item : stored.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {"CurrentLevel",
                                             "UnlockLevel",
                                             "Diamond",
                                             "Heart",
                                             "Revive",
                                             "Power",
                                             "ReducePowerTime",
                                             "OwnSkins",
                                             "UseSkin",
                                             "FreeDialTime",
                                             "DialUnlockMap",
                                             "VideoSpinCount",
                                             "LevelRate",
                                             "LevelCrown",
                                             "IsProtocol",
                                             "IsProtocolNew",
                                             "SignRate",
                                             "FirstWeekSign",
                                             "InfinitePowerTime",
                                             "CollectCrown",
                                             "CollectDiamond",
                                             "ReviveCount",
                                             "WatchVideoCount",
                                             "TaskScoreGetCount",
                                             "TaskScoreCount",
                                             "TaskRewardGetCount",
                                             "LastRateTime",
                                             "IsRate",
                                             "OpenBGM",
                                             "OpenSound",
                                             "DailyGemsCount",
                                             "LastDailyGemsTime",
                                             "DailyPowerCount",
                                             "LastDailyPowerTime",
                                             "CloudSkinCollectCrown",
                                             "newPlayer",
                                             "FurthestTime",
                                             "SongBests"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(stored["Power"], 10);
  EXPECT_EQ(stored["OwnSkins"], nlohmann::ordered_json::parse("[0]"));
  EXPECT_EQ(stored["UseSkin"], 0);
  EXPECT_EQ(stored["UnlockLevel"], nlohmann::ordered_json::parse("[0]"));
  EXPECT_EQ(stored["LevelRate"], nlohmann::ordered_json::parse("[0,0,0,0,0,0]"));
  EXPECT_EQ(stored["CloudSkinCollectCrown"].size(), 30u);
  EXPECT_EQ(stored["TaskScoreGetCount"], nlohmann::ordered_json::parse("[0,0,0,0]"));
  EXPECT_EQ(stored["SignRate"], nlohmann::ordered_json::array());
  EXPECT_TRUE(stored["OpenBGM"]);
  EXPECT_TRUE(stored["OpenSound"]);
  EXPECT_TRUE(stored["FirstWeekSign"]);
  EXPECT_TRUE(stored["newPlayer"]);
  // Compares text with text, so even spacing and key order must match between DumpRecord and what
  // was saved.
  EXPECT_EQ(P::DumpRecord(), prefs.Durable(kKey));
}

// Every change stores the record once and posts Refresh once; every read does neither.
TEST_F(PlayerLocalDataTest, OneRefreshPerChangeNoneForARead) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<void()> read;
  };
  // The read argument depends on which values mean something to the function. Zero serves where it
  // adds or sets nothing, while OwnSkins, TaskScoreGetCount and TaskRewardGetCount need -1,
  // because 0 is a real skin or position there. OpenBGM and OpenSound can take both bool values,
  // so they get their current setting. ModifNewPlayer(true) works as a read because the change
  // before it has turned the flag off for good.
  const Case cases[] = {
      {"CurrentLevel", [] { P::ModifCurrentLevel(2); }, [] { P::ModifCurrentLevel(0); }},
      {"UnlockLevel", [] { P::ModifUnlockLevel(3); }, [] { P::ModifUnlockLevel(0); }},
      {"Diamond", [] { P::ModifDiamond(5); }, [] { P::ModifDiamond(0); }},
      {"Power", [] { P::ModifPower(1); }, [] { P::ModifPower(0); }},
      {"Heart", [] { P::ModifHeart(2); }, [] { P::ModifHeart(0); }},
      {"CollectDiamond", [] { P::ModifCollectDiamond(9); }, [] { P::ModifCollectDiamond(0); }},
      {"ReviveCount", [] { P::ModifReviveCount(1); }, [] { P::ModifReviveCount(0); }},
      {"WatchVideoCount", [] { P::ModifWatchVideoCount(1); }, [] { P::ModifWatchVideoCount(0); }},
      {"TaskScoreCount", [] { P::ModifTaskScoreCount(20); }, [] { P::ModifTaskScoreCount(0); }},
      {"CollectCrown", [] { P::ModifCollectCrown(1); }, [] { P::ModifCollectCrown(0); }},
      {"OwnSkins", [] { P::ModifOwnSkins(4); }, [] { P::ModifOwnSkins(-1); }},
      {"FreeDialTime", [] { P::ModifFreeDialTime(1000); }, [] { P::ModifFreeDialTime(0); }},
      {"InfinitePowerTime", [] { P::ModifInfinitePowerTime(5); },
       [] { P::ModifInfinitePowerTime(0); }},
      {"LastRateTime", [] { P::ModifLastRateTime(5); }, [] { P::ModifLastRateTime(0); }},
      {"LastDailyPowerTime", [] { P::ModifLastDailyPowerTime(5); },
       [] { P::ModifLastDailyPowerTime(0); }},
      {"LastDailyGemsTime", [] { P::ModifLastDailyGemsTime(5); },
       [] { P::ModifLastDailyGemsTime(0); }},
      {"OpenBGM", [] { P::ModifOpenBGM(false); }, [] { P::ModifOpenBGM(P::GetOpenBGM()); }},
      {"OpenSound", [] { P::ModifOpenSound(false); }, [] { P::ModifOpenSound(P::GetOpenSound()); }},
      {"VideoSpinCount", [] { P::ModifVideoSpinCount(1); }, [] { P::ModifVideoSpinCount(0); }},
      {"DailyPowerCount", [] { P::ModifDailyPowerCount(1); }, [] { P::ModifDailyPowerCount(0); }},
      {"DailyGemsCount", [] { P::ModifDailyGemsCount(1); }, [] { P::ModifDailyGemsCount(-1); }},
      {"ReducePowerTime", [] { P::ModifReducePowerTime(7); }, [] { P::ModifReducePowerTime(0); }},
      {"SignRate", [] { P::ModifSignRate(7); }, [] { P::ModifSignRate(0); }},
      {"LevelRate", [] { P::ModifLevelRate(1, 40); }, [] { P::ModifLevelRate(1, 0); }},
      {"LevelCrown", [] { P::ModifLevelCrown(1, 2); }, [] { P::ModifLevelCrown(1, -1); }},
      {"CloudSkinCollectCrown", [] { P::ModifCloudSkinCollectCrown(4, 1); },
       [] { P::ModifCloudSkinCollectCrown(4, 0); }},
      {"TaskScoreGetCount", [] { P::ModifTaskScoreGetCount(2); },
       [] { P::ModifTaskScoreGetCount(-1); }},
      {"TaskRewardGetCount", [] { P::ModifTaskRewardGetCount(0); },
       [] { P::ModifTaskRewardGetCount(-1); }},
      {"newPlayer", [] { P::ModifNewPlayer(false); }, [] { P::ModifNewPlayer(true); }},
  };
  // The cases share one record and run in order, each on top of the earlier changes, so the count
  // and the saved text are taken afresh every time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refreshes = 0;
    const std::string before = prefs.Durable(kKey);
    c.change();
    EXPECT_EQ(refreshes, 1);
    // The stored text must differ from before and equal the record in memory: the first shows that
    // a save happened, the second that it left nothing out.
    EXPECT_NE(prefs.Durable(kKey), before);
    EXPECT_EQ(prefs.Durable(kKey), P::DumpRecord());
    c.read();
    EXPECT_EQ(refreshes, 1);
  }
  EXPECT_EQ(skinPosts, 0);
}

TEST_F(PlayerLocalDataTest, OneWayFlags) {
  struct Case {
    const char* name;
    std::function<bool(bool)> modify;
    bool from;  // the new player's value; the flag can only leave it
  };
  const Case cases[] = {
      {"DialUnlockMap", P::ModifDialUnlockMap, false}, {"IsProtocol", P::ModifIsProtocol, false},
      {"IsProtocolNew", P::ModifIsProtocolNew, false}, {"IsRate", P::ModifIsRate, false},
      {"FirstWeekSign", P::ModifFirstWeekSign, true},  {"newPlayer", P::ModifNewPlayer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refreshes = 0;
    EXPECT_EQ(c.modify(c.from), c.from);  // asking for the current value: no change
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(c.modify(!c.from), !c.from);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(c.modify(c.from), !c.from);  // never goes back
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(Stored()[c.name], !c.from);
  }
}

TEST_F(PlayerLocalDataTest, VideoSpinCountStopsAtFive) {
  int count = 0;
  // The first five calls raise the count and post; the last three find it at 5 and do neither.
  // That is why count and refreshes both end at 5 after eight calls.
  for (int i = 0; i < 8; ++i) count = P::ModifVideoSpinCount(1);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(refreshes, 5);
  EXPECT_EQ(P::ResetVideoSpinCount(), 0);
  EXPECT_EQ(Stored()["VideoSpinCount"], 0);
}

TEST_F(PlayerLocalDataTest, LevelRateCapsAtHundredAndPads) {
  EXPECT_EQ(P::ModifLevelRate(2, 150)[2], 100);
  EXPECT_EQ(refreshes, 1);
  P::ModifLevelRate(2, 100);  // not above the stored value: nothing, no save
  P::ModifLevelRate(2, 60);
  EXPECT_EQ(refreshes, 1);

  // Index 9 lies past the six entries of a new record. The list grows to ten with zeros in
  // between, and the 100 at index 2 stays.
  const auto& list = P::ModifLevelRate(9, 30);
  EXPECT_EQ(list, (std::vector<int>{0, 0, 100, 0, 0, 0, 0, 0, 0, 30}));
  EXPECT_EQ(Stored()["LevelRate"].size(), 10u);
}

TEST_F(PlayerLocalDataTest, SongBestRisesPerDifficultyWithOneSave) {
  const std::string song = "00112233445566778899aabbccddeeff";
  const SongBest first = P::ModifSongBest(song, 1, 64, 2);
  EXPECT_EQ(first.rate, (std::array<int, 3>{0, 64, 0}));
  EXPECT_EQ(first.crown, (std::array<int, 3>{0, 2, 0}));
  EXPECT_EQ(refreshes, 1);           // percent and crowns: one save
  P::ModifSongBest(song, 1, 50, 1);  // below both: nothing saved
  EXPECT_EQ(refreshes, 1);
  P::ModifSongBest(song, 1, 20, 3);   // more crowns on a shorter run: the crowns rise alone
  P::ModifSongBest(song, 2, 150, 9);  // held at 100 % and 3
  P::ModifSongBest(song, 5, 100, 3);  // no such difficulty
  // Three posts in all: the first result, the crowns rising from 2 to 3, and the result for
  // difficulty 2. The 50 % run and difficulty 5 add none.
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(Stored()["SongBests"][song]["rate"], nlohmann::ordered_json::parse("[0,64,100]"));
  EXPECT_EQ(Stored()["SongBests"][song]["crown"], nlohmann::ordered_json::parse("[0,3,3]"));
  EXPECT_EQ(P::SongBestOf("ffffffffffffffffffffffffffffffff"), SongBest{});
}

TEST_F(PlayerLocalDataTest, ReducePowerTimeLeavesARunningPeriodAlone) {
  // A nonzero stored time counts as a running period. The record held 0, so 1,000,000 is taken;
  // 2,000,000 is then refused and the running value returned. Once the reset puts 0 back,
  // 3,000,000 is accepted.
  EXPECT_EQ(P::ModifReducePowerTime(1'000'000), 1'000'000);
  EXPECT_EQ(P::ModifReducePowerTime(2'000'000), 1'000'000);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(P::ResetReducePowerTime(0), 0);  // the reset takes any value
  EXPECT_EQ(P::ModifReducePowerTime(3'000'000), 3'000'000);
  EXPECT_EQ(Stored()["ReducePowerTime"], 3'000'000);
}

TEST_F(PlayerLocalDataTest, UseSkinPostsRefreshSkinEvenWhenUnchanged) {
  // A new player already uses skin 0, yet choosing it again posts both events. The -1 further down
  // is the read: it returns 10 and posts no RefreshSkin.
  EXPECT_EQ(P::ModifUseSkin(0), 0);
  EXPECT_EQ(skinPosts, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(P::ModifUseSkin(10), 10);
  EXPECT_EQ(Stored()["UseSkin"], 10);
  EXPECT_EQ(P::ModifUseSkin(-1), 10);
  EXPECT_EQ(skinPosts, 2);
}

TEST_F(PlayerLocalDataTest, ListOperations) {
  P::ModifUnlockLevel(3);
  P::ModifUnlockLevel(3);
  EXPECT_EQ(P::ModifUnlockLevel(0), (std::vector<int>{0, 3}));
  P::ModifCloudSkinCollectCrown(31, 1);  // pads past thirty
  P::ModifCloudSkinCollectCrown(31, 5);  // once set, never changes
  // Index 31 needs 32 entries, so the list grows from 30 by two, the first of them zero.
  EXPECT_EQ(P::Record().CloudSkinCollectCrown.size(), 32u);
  EXPECT_EQ(P::Record().CloudSkinCollectCrown[31], 1);
  P::ModifTaskScoreGetCount(4);  // outside the four positions
  EXPECT_EQ(P::ModifTaskScoreGetCount(3), (std::vector<int>{0, 0, 0, 1}));
  P::ModifSignRate(11);
  P::ModifSignRate(12);
  P::ResetSignRate();
  EXPECT_TRUE(P::Record().SignRate.empty());
  // A negative index changes nothing and returns the list, here the six zeros of a new record.
  EXPECT_EQ(P::ModifLevelCrown(-1, 3), (std::vector<int>(6, 0)));
}

TEST_F(PlayerLocalDataTest, ResetFreeDialTimeWaitsForTheNextSave) {
  P::ModifFreeDialTime(5'000);
  // This reset alters the record in memory without saving, so storage still holds 5,000. The next
  // change writes the whole record, and the 0 goes out with the diamond. Until then a crash would
  // bring the old time back.
  P::ResetFreeDialTime();
  EXPECT_EQ(Stored()["FreeDialTime"], 5'000);
  P::ModifDiamond(1);
  EXPECT_EQ(Stored()["FreeDialTime"], 0);
}

TEST_F(PlayerLocalDataTest, AFailingListenerDoesNotCostTheSave) {
  DataBus::AddListener(DataEvent::Refresh, MakeOwner(),
                       [](eng::Component*) { throw std::runtime_error("panel broke"); });
  // The listener's exception travels through the bus and out of ModifDiamond to the caller. The 50
  // is stored all the same, which needs the save to come before the post; the other order would
  // lose it.
  EXPECT_THROW(P::ModifDiamond(50), std::runtime_error);
  EXPECT_EQ(Stored()["Diamond"], 50);
}

}  // namespace
}  // namespace vireon
