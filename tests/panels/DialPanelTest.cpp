// The lucky wheel over the manual clock: the free spin and its day boundary, the five video
// spins, the map prize, the light run, the countdown, the red dot, and the draw's distribution.
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "engine/io/SecureRandom.h"
#include "game/core/UiText.h"
#include "game/panels/DialPanel.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "tests/panels/RewardPanelWorld.h"

namespace vireon {
namespace {
using testing::kDay0;
using testing::kHour;
using testing::kMinute;
using Kit = RewardPanelKit;

struct DialTest : ::testing::Test {
  // Draws repeat from run to run.
  DialTest() { eng::SecureRandom::SetSource(eng::SecureRandom::Seeded(1)); }
  DialPanel* Open() {
    return static_cast<DialPanel*>(
        t.manager->ShowPanel(UIType::DIALPANEL, false, UIType::MAINPANEL));
  }
  DialPanel* P() { return static_cast<DialPanel*>(t.manager->Panel(UIType::DIALPANEL)); }
  bool Spin() { return t.Click("DialPanel/root/spinBtn"); }
  /// A seed whose first draw from `table` is `prize`.
  static uint32_t SeedFor(int prize, bool mapWon) {
    const auto table = DialPanel::PrizeTable(mapWon);
    // The search has no upper limit, so the prize must be in the table: asking for the map prize
    // with mapWon true would never return.
    for (uint32_t seed = 1;; ++seed) {
      eng::SecureRandom::SetSource(eng::SecureRandom::Seeded(seed));
      std::vector<SpinRandomObject> out;
      if (DialPanel::GetRandomList(&table, 1, out)->front().Type == prize) return seed;
    }
  }
  // Call it just before the spin, as any draw in between would use up the forced one. The seed is
  // searched in the table that matches the current map flag, because the same seed can give
  // another prize when the map is missing.
  void Force(int prize) {
    const uint32_t seed = SeedFor(prize, PlayerLocalData::ModifDialUnlockMap(false));
    // The search has already taken a draw from this seed, so the source is set again to start from
    // its first draw.
    eng::SecureRandom::SetSource(eng::SecureRandom::Seeded(seed));
  }
  std::string Left() { return Kit::GetText(t.Find("DialPanel/root/spinBtn/ad/num")); }
  testing::RewardPanelWorld t;
};

TEST_F(DialTest, FirstOpeningOffersTheFreeSpin) {
  DialPanel* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tipsTxt->text, "Free spin once a day!");
  EXPECT_TRUE(t.Find("DialPanel/root/spinBtn/free")->activeSelf());
  EXPECT_FALSE(t.Find("DialPanel/root/spinBtn/ad")->activeSelf());
  EXPECT_TRUE(p->spinBtn->interactable);
  EXPECT_FALSE(p->IsVideoSpin);
  EXPECT_EQ(p->SpinRandom.size(), 8u);
}

// The light runs t + 25 steps and stops on the prize's segment, for every prize.
TEST_F(DialTest, LightStopsOnThePrizeAfterItsSteps) {
  // Gains per prize in the order power, gems, hearts. Row 5 pays none of the three.
  const int gains[8][3] = {{10, 0, 0}, {0, 0, 1}, {0, 30, 0}, {15, 0, 0},
                           {0, 40, 0}, {0, 0, 0}, {5, 0, 0},  {0, 20, 0}};
  for (int prize = 0; prize < 8; ++prize) {
    SCOPED_TRACE(prize);
    // Both resets come before Open so that every round starts with the free spin, without a video
    // or the daily limit.
    PlayerLocalData::ResetVideoSpinCount();
    PlayerLocalData::ResetFreeDialTime();
    DialPanel* p = Open();
    Force(prize);
    const int power = PlayerLocalData::ModifPower(0), gems = PlayerLocalData::ModifDiamond(0),
              hearts = PlayerLocalData::ModifHeart(0);
    ASSERT_TRUE(Spin());
    EXPECT_FALSE(p->closeBtn->interactable) << "a running spin holds the wheel open";
    t.Run(2.0f);
    EXPECT_TRUE(p->spinning());
    t.Run(2.7f);  // the run (2.5-2.6 s) and the blinks (2 s)
    // Three rounds of eight segments, then prize + 1 steps, with the first step counted as segment
    // 0: prize 3 takes 28 steps, and 27 % 8 is 3.
    EXPECT_EQ(p->litSteps(), prize + 25);
    // Holds after the map is won too: the table then has one entry fewer, but the light still
    // stops at the prize's own number.
    EXPECT_EQ(p->litLight(), prize);
    t.Run(1.3f);
    EXPECT_FALSE(p->spinning());
    EXPECT_EQ(PlayerLocalData::ModifPower(0) - power, gains[prize][0]);
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0) - gems, gains[prize][1]);
    EXPECT_EQ(PlayerLocalData::ModifHeart(0) - hearts, gains[prize][2]);
    if (prize == DialPanel::kMapPrize) {
      EXPECT_TRUE(p->_mapDraw->activeSelf());
      // The map node has to be left before the next round, and before the close button is checked
      // below.
      ASSERT_TRUE(t.Click("DialPanel/mapDraw/box/backBtn"));
      const auto& unlocked = PlayerLocalData::ModifUnlockLevel(0);
      EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), 3), unlocked.end()) << "City";
    }
    EXPECT_TRUE(p->closeBtn->interactable);
  }
}

// The map prize, once won, is never offered again; the rest weigh 127 with the +1 each.
TEST_F(DialTest, MapPrizeGoneForGood) {
  DialPanel* p = Open();
  Force(DialPanel::kMapPrize);
  ASSERT_TRUE(Spin());
  t.Run(5.0f);
  EXPECT_TRUE(PlayerLocalData::ModifDialUnlockMap(false));
  EXPECT_EQ(p->SpinRandom.size(), 7u);
  int sum = 0;
  for (const auto& o : p->SpinRandom) {
    EXPECT_NE(o.Type, DialPanel::kMapPrize);
    // A draw counts every weight one higher, so an entry of weight 0 could still come up. The map
    // prize accounts for the 6 between 127 and 133.
    sum += o.Weight + 1;
  }
  EXPECT_EQ(sum, 127);
  int all = 0;
  for (const auto& o : DialPanel::PrizeTable(false)) all += o.Weight + 1;
  EXPECT_EQ(all, 133);
  eng::SecureRandom::SetSource(eng::SecureRandom::Seeded(7));
  const auto table = DialPanel::PrizeTable(true);
  // At its old share of 6 in 133 the map prize would turn up about 90 times in 2000 draws, so a
  // table that still held it would fail here.
  for (int i = 0; i < 2000; ++i) {
    std::vector<SpinRandomObject> out;
    ASSERT_NE(DialPanel::GetRandomList(&table, 1, out)->front().Type, DialPanel::kMapPrize);
  }
}

// Closing the map node with the close button still unlocks the level won.
TEST_F(DialTest, ClosingTheMapNodeKeepsThePrize) {
  DialPanel* p = Open();
  Force(DialPanel::kMapPrize);
  ASSERT_TRUE(Spin());
  t.Run(5.0f);
  ASSERT_TRUE(p->_mapDraw->activeSelf());
  // While the map node is up, the close button acts on that node and not on the wheel.
  ASSERT_TRUE(t.Click("DialPanel/root/closeBtn"));
  EXPECT_FALSE(p->_mapDraw->activeSelf());
  EXPECT_TRUE(p->gameObject()->activeSelf()) << "the first close only leaves the map node";
  const auto& unlocked = PlayerLocalData::ModifUnlockLevel(0);
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), 3), unlocked.end()) << "City";
}

// A free spin at 15:59 UTC is due again once 16:00 UTC (midnight UTC+8) has passed.
TEST_F(DialTest, FreeSpinDueAgainAfterMidnightUtc8) {
  t.clock.Set(kDay0 + 15 * kHour + 59 * kMinute);
  DialPanel* p = Open();
  ASSERT_TRUE(Spin());
  t.Run(6.0f);
  EXPECT_EQ(PlayerLocalData::ModifFreeDialTime(0), kDay0 + 15 * kHour + 59 * kMinute);
  EXPECT_TRUE(p->IsVideoSpin);
  EXPECT_EQ(Left(), "5");
  t.manager->HidePanel(UIType::DIALPANEL, false);
  struct Case {
    int64_t now;
    bool free;
  };
  // The boundary itself does not count as passed: 16:00:00.000 still offers only the video spin,
  // one millisecond later the free one is back.
  for (const Case c : {Case{kDay0 + 15 * kHour + 59 * kMinute + 59000, false},
                       Case{kDay0 + 16 * kHour, false}, Case{kDay0 + 16 * kHour + 1, true}}) {
    t.clock.Set(c.now);
    Open();
    EXPECT_EQ(!p->IsVideoSpin, c.free) << c.now;
    EXPECT_EQ(t.Find("DialPanel/root/spinBtn/free")->activeSelf(), c.free);
    t.manager->HidePanel(UIType::DIALPANEL, false);
  }
}

TEST_F(DialTest, FiveVideoSpinsThenDisabledWithNoneLeft) {
  DialPanel* p = Open();
  // Uses up the free spin, so that the presses in the loop are video spins.
  ASSERT_TRUE(Spin());
  t.Run(6.0f);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Left(), std::to_string(5 - i));
    ASSERT_TRUE(p->spinBtn->interactable);
    ASSERT_TRUE(Spin());
    t.Run(6.0f);
  }
  // One placement per video spin; the free spin before them asked for none.
  EXPECT_EQ(t.placements.size(), 5u);
  EXPECT_EQ(t.placements.back(), "video_get_dial_dialPanel");
  EXPECT_EQ(PlayerLocalData::ModifVideoSpinCount(0), 5);
  // Videos watched for the wheel also count toward the watched-video total, which an achievement
  // task measures.
  EXPECT_EQ(PlayerLocalData::ModifWatchVideoCount(0), 5);
  EXPECT_EQ(Left(), "0");
  // Spent for today: greyed, and a press says why instead of doing nothing.
  Kit::ClearLastTip();
  // The click still goes through: the spent button is only coloured as off, so that it can answer
  // with the tip.
  ASSERT_TRUE(Spin());
  EXPECT_EQ(Kit::LastTip(), vireon::UiText::Get(DialPanel::kNoSpins));
  EXPECT_EQ(t.placements.size(), 5u) << "no video asked for";
  EXPECT_EQ(PlayerLocalData::ModifVideoSpinCount(0), 5);
  EXPECT_TRUE(t.Find("DialPanel/root/spinBtn/free")->activeSelf());
  EXPECT_EQ(t.Find("DialPanel/root/spinBtn/free")->GetComponent<eng::Text>()->color,
            Kit::kOffColor);
  EXPECT_FALSE(DialPanel::showDialRed());
  // The next day brings the free spin, and the count starts over.
  t.clock.Advance(24 * kHour);
  EXPECT_TRUE(DialPanel::showDialRed());
  t.manager->HidePanel(UIType::DIALPANEL, false);
  Open();
  // The manager keeps the panel object when it hides it, so p from the first Open is still the one
  // on screen.
  EXPECT_TRUE(p->spinBtn->interactable);
  EXPECT_FALSE(p->IsVideoSpin);
  EXPECT_EQ(PlayerLocalData::ModifVideoSpinCount(0), 0);
}

TEST_F(DialTest, AVideoNotWatchedCostsNothing) {
  DialPanel* p = Open();
  ASSERT_TRUE(Spin());
  t.Run(6.0f);
  t.videoOk = false;
  ASSERT_TRUE(Spin());
  // The wheel is held open while the video is pending, just as during a spin.
  EXPECT_FALSE(p->closeBtn->interactable);
  t.Run(1.0f);
  EXPECT_TRUE(p->closeBtn->interactable);
  EXPECT_TRUE(p->spinBtn->interactable);
  // The count rises only for a video watched to its end, so a failed one leaves all five spins.
  EXPECT_EQ(PlayerLocalData::ModifVideoSpinCount(0), 0);
  EXPECT_EQ(Left(), "5");
}

TEST_F(DialTest, CountdownToTheNextFreeSpin) {
  const int64_t spun = kDay0 + 10 * kHour;
  const int64_t boundary = kDay0 + 16 * kHour;
  EXPECT_EQ(DialPanel::getTomorrowBegin(spun), boundary);
  // A time exactly on the boundary belongs to the new day, so the result is the next boundary, 24
  // hours on.
  EXPECT_EQ(DialPanel::getTomorrowBegin(boundary), boundary + 24 * kHour);
  // Time 0 is 08:00 in UTC+8, which leaves 16 hours to midnight.
  EXPECT_EQ(DialPanel::getTomorrowBegin(0), 16 * kHour);
  // A stored free spin is enough to bring up the countdown; no spin has to run first.
  PlayerLocalData::ModifFreeDialTime(spun);
  DialPanel* p = Open();
  struct Case {
    int64_t left;
    const char* shown;
  };
  // The clock only moves on here: one set back would be held at the furthest time seen.
  for (const Case c : {Case{6 * kHour, "06:00:00"}, Case{3725000, "01:02:05"},
                       Case{3600000, "01:00:00"}, Case{3599999, "00:59:59"},
                       Case{60000, "00:01:00"}, Case{59999, "00:00:59"}, Case{59000, "00:00:59"}}) {
    // Milliseconds are dropped, not rounded: 59999 left shows 00:00:59. 3725000 is one hour, two
    // minutes and five seconds.
    t.clock.Set(boundary - c.left);
    t.Frame();
    EXPECT_EQ(p->tipsTxt->text, std::string("Next free spin in ") + c.shown) << c.left;
  }
  EXPECT_EQ(DialPanel::formatLongToTimeStr(-5), "00:00:00");
  // The day turns with the wheel open: the free spin is offered without reopening.
  t.clock.Set(boundary + 1);
  t.Frame();
  EXPECT_FALSE(p->IsVideoSpin);
  EXPECT_EQ(p->tipsTxt->text, "Free spin once a day!");
}

TEST_F(DialTest, ClosingWhileSpinningKeepsTheWheel) {
  DialPanel* p = Open();
  // A prize other than the map, so that no map node takes the close press at the end.
  Force(0);
  ASSERT_TRUE(Spin());
  t.Run(0.5f);
  // Asks the manager directly, past the disabled close button: the panel itself must refuse while
  // the light runs.
  t.manager->HidePanel(UIType::DIALPANEL, true);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  t.Run(5.5f);
  ASSERT_TRUE(t.Click("DialPanel/root/closeBtn"));
  EXPECT_FALSE(p->gameObject()->activeSelf());
}

// 100,000 draws from a seeded source: every prize within one percentage point of its share
// (Weight + 1) / 133.
TEST(DialDraw, DistributionFollowsTheWeights) {
  eng::SecureRandom::SetSource(eng::SecureRandom::Seeded(20261224));
  const auto table = DialPanel::PrizeTable(false);
  std::map<int, int> hits;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    std::vector<SpinRandomObject> out;
    ++hits[DialPanel::GetRandomList(&table, 1, out)->front().Type];
  }
  for (const auto& o : table) {
    const double share = (o.Weight + 1) / 133.0;
    const double got = hits[o.Type] / double(kDraws);
    EXPECT_NEAR(got, share, 0.01) << "prize " << o.Type;
    // The relative bound is the stricter one for any share under 20 percent: for the map prize, 6
    // / 133 or about 4.5 percent, it allows roughly 0.2 points instead of one.
    EXPECT_NEAR(got / share, 1.0, 0.05) << "prize " << o.Type;
  }
  // The seeded source would otherwise outlast this test and feed the draws of later ones.
  eng::SecureRandom::SetSource(nullptr);
}

TEST(DialDraw, GetRandomListEdges) {
  std::vector<SpinRandomObject> out;
  EXPECT_EQ(DialPanel::GetRandomList(nullptr, 1, out), nullptr);
  const auto table = DialPanel::PrizeTable(false);
  // A count of 0, or one as large as the table, gives back the caller's own table and not a copy,
  // so the table must live as long as the result is used.
  EXPECT_EQ(DialPanel::GetRandomList(&table, 0, out), &table);
  EXPECT_EQ(DialPanel::GetRandomList(&table, 8, out), &table);
  const auto* three = DialPanel::GetRandomList(&table, 3, out);
  ASSERT_EQ(three->size(), 3u);
  EXPECT_NE((*three)[0].Type, (*three)[1].Type);
  EXPECT_NE((*three)[1].Type, (*three)[2].Type);
}

}  // namespace
}  // namespace vireon
