// One operation, one save; ranges held at load and in arithmetic; the trusted clock.
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "tests/progress/ScratchPrefs.h"

namespace vireon {
namespace {

using P = PlayerLocalData;
using json = nlohmann::json;
// The preferences key under which the whole player record is kept, as one JSON string.
const std::string kKey = "Vireon2_0530";
// Milliseconds, like the wall clock's own unit; the expected times below are worked out from this
// start, and kDay is 24 × 3600 × 1000.
constexpr int64_t kT0 = 1798106400000;
constexpr int64_t kDay = 86400000;

// Has no behaviour of its own: it is the component that AddListener wants as owner, while the
// callbacks themselves are the fixture's lambdas.
class Listener : public eng::Component {
  ENG_COMPONENT(Listener)
};

// Counts matching lines, so a line holding the text twice counts once. The log keeps earlier lines
// too, which is why tests call ClearRecent before the step they measure.
size_t Logged(const std::string& part) {
  size_t n = 0;
  for (const auto& line : eng::log::Recent())
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

// A player with 500 gems on a real preferences file, counting saves and posts.
struct RecordTransactionTest : ::testing::Test {
  // The clock and the seeded file must be in place before PullData reads them. The save hook goes
  // in after it, so a save made while loading is not counted.
  void SetUp() override {
    eng::WallClock::SetCurrent(&clock);
    eng::Time::Reset();
    prefs.Seed(kKey, json{{"Diamond", 500}, {"newPlayer", false}}.dump());
    P::PullData(prefs.store);
    // Only a save reported as stored counts, so a failed write would show up as a missing save.
    P::SetSaveHook([this](bool stored) { saves += stored ? 1 : 0; });
    eng::Component* owner = world.CreateObject("Panel")->AddComponent<Listener>();
    EventManager<DataEvent>::AddListener(DataEvent::Refresh, owner,
                                         [this](eng::Component*) { ++refreshes; });
    EventManager<DataEvent>::AddListener(DataEvent::RefreshSkin, owner,
                                         [this](eng::Component*) { ++skinPosts; });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    P::SetSaveHook(nullptr);
    EventManager<DataEvent>::RemoveRedundancies();
    // The installed clock is a member of the fixture; leaving it set would give the next test a
    // dangling pointer.
    eng::WallClock::SetCurrent(nullptr);
  }
  // Reads the file through a fresh store, so changes still only in memory do not show.
  json Durable() const { return json::parse(prefs.Durable(kKey)); }

  eng::ManualWallClock clock{kT0};
  eng::World world;
  testing::ScratchPrefs prefs;
  int saves = 0, refreshes = 0, skinPosts = 0;
};

TEST_F(RecordTransactionTest, CostAndGoodsAreOneSaveAtTheCommit) {
  {
    RecordTransaction tx;
    ASSERT_TRUE(tx.Spend(&PlayerData::Diamond, 300));
    P::ModifOwnSkins(3);
    P::ModifUseSkin(3);
    P::ModifUnlockLevel(4);
    // Checked while the transaction is open: four changes have been made to the record by now, and
    // neither a save nor a post has gone out.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(Durable()["Diamond"], 500) << "nothing reaches the disk before the commit";
    tx.Commit();
  }
  EXPECT_EQ(saves, 1);
  // Four changes give one Refresh, and the skin changes one RefreshSkin, because posts wait for
  // the commit as the save does.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(skinPosts, 1);
  const json d = Durable();
  EXPECT_EQ(d["Diamond"], 200);
  EXPECT_EQ(d["OwnSkins"], json::array({0, 3}));
  EXPECT_EQ(d["UseSkin"], 3);
  EXPECT_EQ(d["UnlockLevel"], json::array({0, 4}));
}

TEST_F(RecordTransactionTest, ARefusedCostOrAnAbandonedOneChangesNothing) {
  // A copy, not a reference: compared with a reference, the live record would always equal itself.
  const PlayerData before = P::Record();
  {
    RecordTransaction tx;
    // One gem more than the 500 held. The seeded record names no lives, so even one is too many,
    // and a negative cost is refused because subtracting it would add gems.
    EXPECT_FALSE(tx.Spend(&PlayerData::Diamond, 501));
    EXPECT_FALSE(tx.Spend(&PlayerData::Heart, 1));
    EXPECT_FALSE(tx.Spend(&PlayerData::Diamond, -5));
  }
  // The throw unwinds the scope and destroys the transaction uncommitted, which has to undo both
  // the 100 gems spent and the 2 lives added.
  try {
    RecordTransaction tx;
    ASSERT_TRUE(tx.Spend(&PlayerData::Diamond, 100));
    P::ModifHeart(2);
    throw std::runtime_error("the good could not be given");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(P::Record(), before);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(Durable()["Diamond"], 500);
  // The next plain change saves as ever: nothing of the abandoned scope lingers.
  EXPECT_FALSE(P::InTransaction());
  // Ends at 1 life; had the abandoned 2 survived, the file would say 3.
  P::ModifHeart(1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Durable()["Heart"], 1);
}

TEST_F(RecordTransactionTest, AnInnerTransactionJoinsTheOuterOne) {
  RecordTransaction outer;
  {
    RecordTransaction inner;
    P::ModifDiamond(10);
    // Ends only the inner scope: the outer one still holds the save back, so the 10 gems reach the
    // file together with the life added later, as 500 + 10 = 510.
    inner.Commit();
  }
  EXPECT_EQ(saves, 0);
  P::ModifHeart(1);
  outer.Commit();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Durable()["Diamond"], 510);
  EXPECT_EQ(Durable()["Heart"], 1);
}

TEST_F(RecordTransactionTest, ArithmeticIsHeldWithinEachFieldsRange) {
  // Two deltas, because the first may still fit an int: a count at 0 plus INT_MAX is exactly
  // INT_MAX, and only the second addition would overflow. Gems start at 500, so there the first
  // one would already.
  struct Case {
    const char* name;
    int (*op)(int);
    int first, second;  // two deltas in a row
    int expected;
  } cases[] = {
      {"gems to the cap", &P::ModifDiamond, INT_MAX, INT_MAX, PlayerData::kMaxDiamond},
      {"gems not below 0", &P::ModifDiamond, INT_MIN, -1, 0},
      {"lives to the cap", &P::ModifHeart, INT_MAX, 1, PlayerData::kMaxHeart},
      {"energy to the cap", &P::ModifPower, INT_MAX, INT_MAX, PlayerData::kMaxPower},
      {"energy not below 0", &P::ModifPower, -100000, -1, 0},
      {"a count to INT_MAX", &P::ModifWatchVideoCount, INT_MAX, INT_MAX, INT_MAX},
      {"a count not below 0", &P::ModifReviveCount, INT_MIN, INT_MIN, 0},
  };
  // The record is not reset between cases: the second gem case starts from the cap the first one
  // left, and INT_MIN brings it down to 0.
  for (const Case& c : cases) {
    c.op(c.first);
    EXPECT_EQ(c.op(c.second), c.expected) << c.name;
  }
}

// A record as a damaged or edited file might hold it: every field out of range is held at
// the nearest value the game can use, with one line naming it.
TEST(RecordRangesTest, ExtremeRecordIsHeldAtLoadWithOneLinePerField) {
  // Set before PullData, since the limit for stored times depends on the present. Wall clock and
  // FurthestTime both stand at kT0 here, so the two agree on what now is.
  eng::ManualWallClock clock{kT0};
  eng::WallClock::SetCurrent(&clock);
  testing::ScratchPrefs prefs;
  const json extreme = {{"newPlayer", false},
                        {"CurrentLevel", 99},
                        {"UnlockLevel", {0, 99, 4, 4, -1}},
                        {"Diamond", INT_MAX},
                        {"Heart", -7},
                        {"Power", -100000},
                        {"ReducePowerTime", INT64_MAX},
                        {"OwnSkins", {0, 40}},
                        {"UseSkin", 40},
                        {"FreeDialTime", INT64_MAX},
                        {"VideoSpinCount", INT_MIN},
                        {"LevelRate", {150, -1, 0, 0, 0, 0}},
                        {"LevelCrown", {9, 0, 0, 0, 0, 0}},
                        {"SignRate", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                        {"InfinitePowerTime", INT64_MAX},
                        {"WatchVideoCount", -3},
                        {"LastRateTime", INT64_MAX},
                        {"LastDailyGemsTime", INT64_MIN},
                        {"FurthestTime", kT0}};
  prefs.Seed(kKey, extreme.dump());
  eng::log::ClearRecent();
  P::PullData(prefs.store);
  const PlayerData& r = P::Record();
  // Stored times may lie at most a day ahead; INT64_MAX is pulled back to this, while INT64_MIN
  // rises to 0.
  const int64_t latest = kT0 + kDay;
  EXPECT_EQ(r.CurrentLevel, 5);
  // Lists are filtered, not clamped entry by entry: 99 and -1 are dropped, as is the second 4,
  // leaving 0 and 4.
  EXPECT_EQ(r.UnlockLevel, (std::vector<int>{0, 4}));
  EXPECT_EQ(r.Diamond, PlayerData::kMaxDiamond);
  EXPECT_EQ(r.Heart, 0);
  EXPECT_EQ(r.Power, 0);
  EXPECT_EQ(r.ReducePowerTime, latest);
  EXPECT_EQ(r.OwnSkins, std::vector<int>{0});
  EXPECT_EQ(r.UseSkin, 0) << "a skin not owned is not worn";
  EXPECT_EQ(r.FreeDialTime, latest);
  EXPECT_EQ(r.VideoSpinCount, 0);
  // Rates are clamped entry by entry, 150 to 100 and -1 to 0, yet the two bad entries together
  // give one log line.
  EXPECT_EQ(r.LevelRate[0], 100);
  EXPECT_EQ(r.LevelRate[1], 0);
  EXPECT_EQ(r.LevelCrown[0], 3);
  // Nine entries were stored; the surplus two are cut off.
  EXPECT_EQ(r.SignRate.size(), 7u);
  EXPECT_EQ(r.InfinitePowerTime, latest);
  EXPECT_EQ(r.WatchVideoCount, 0);
  EXPECT_EQ(r.LastRateTime, latest);
  EXPECT_EQ(r.LastDailyGemsTime, 0);
  for (const char* field :
       {"CurrentLevel", "UnlockLevel", "Diamond", "Heart", "Power", "ReducePowerTime", "OwnSkins",
        "UseSkin", "FreeDialTime", "VideoSpinCount", "LevelRate", "LevelCrown", "InfinitePowerTime",
        "WatchVideoCount", "LastRateTime", "LastDailyGemsTime"})
    EXPECT_EQ(Logged(std::string("player record: ") + field), 1u) << field;
  EXPECT_EQ(Logged("player record: SignRate"), 1u);
  EXPECT_EQ(Logged("player record: Revive "), 0u) << "a field in range says nothing";
  // What was held is what is stored: the next start finds nothing to say.
  eng::log::ClearRecent();
  // Loads from the same store again. The log was cleared first, or the lines of the first load
  // would be counted here.
  P::PullData(prefs.store);
  EXPECT_EQ(Logged("out of range"), 0u);
  eng::WallClock::SetCurrent(nullptr);
}

// The trusted clock against a wall clock that jumps: behind the mark it runs at the rate of
// real time from the mark; ahead, the mark follows; one line per jump.
TEST(TrustedClockTest, AClockSetBackRunsOnFromTheFurthestTimeSeen) {
  eng::ManualWallClock clock{kT0};
  eng::WallClock::SetCurrent(&clock);
  eng::Time::Reset();
  // Puts the mark at kT0, level with the wall clock, so the first step starts with no gap between
  // them.
  TimeUtil::StartClock(kT0);
  eng::log::ClearRecent();
  // Steps build on one another. After "set back a day" the wall clock is behind the mark, so
  // trusted time is 5000 + 2 s = 7000. By "back to where it was" the wall moves add up to 26000,
  // while the mark plus real time gives only 11000 + 1000 = 12000; the wall clock is ahead, so
  // trusted time jumps to 26000.
  struct Step {
    const char* name;
    int64_t wallMove;   // ms the wall clock moves
    double realPassed;  // s of real time that pass
    int64_t trusted;    // expected, relative to kT0
    const char* line;   // the line logged, or null
  } steps[] = {
      {"in step", 5000, 5.0, 5000, nullptr},
      {"set back a day", -kDay, 2.0, 7000, "went back 86400 s"},
      {"still behind", 1000, 3.0, 10000, nullptr},
      {"set back a year", -365 * kDay, 1.0, 11000, "went back 31536000 s"},
      {"back to where it was", 365 * kDay + kDay + 20000, 1.0, 26000, "jumped ahead"},
      {"ahead a year", 365 * kDay, 0.0, 26000 + 365 * kDay, "jumped ahead 31536000 s"},
      {"back again", -365 * kDay, 10.0, 36000 + 365 * kDay, "went back 31536000 s"},
  };
  for (const Step& s : steps) {
    eng::log::ClearRecent();
    // Both clocks move before the first read, so that read sees the whole step at once.
    clock.Advance(s.wallMove);
    eng::Time::Advance(s.realPassed);
    EXPECT_EQ(TimeUtil::GetCurrentTime() - kT0, s.trusted) << s.name;
    // No time has passed since the first read, so the value must not move. The log is counted
    // after both reads, so a jump reported twice would fail as well.
    EXPECT_EQ(TimeUtil::GetCurrentTime() - kT0, s.trusted) << s.name << ": a second read";
    EXPECT_EQ(Logged("clock: wall time"), s.line ? 1u : 0u) << s.name;
    if (s.line) EXPECT_EQ(Logged(s.line), 1u) << s.name;
    // The mark keeps up with trusted time even while the wall clock is behind, so it does not fall
    // back when that clock is set back.
    EXPECT_EQ(TimeUtil::FurthestSeen() - kT0, s.trusted);
  }
  eng::WallClock::SetCurrent(nullptr);
}

}  // namespace
}  // namespace vireon
