// The sign-in calendar, driven through its own buttons over the manual clock: the two
// calendars, plain and doubled claims, the seventh days and the footer.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/panels/RewardPanelKit.h"
#include "game/panels/SignPanel.h"
#include "game/progress/PlayerLocalData.h"
#include "tests/panels/RewardPanelWorld.h"

namespace vireon {
namespace {
using testing::kMinute;

struct SignTest : ::testing::Test {
  SignPanel* Open() {
    return static_cast<SignPanel*>(
        t.manager->ShowPanel(UIType::SIGNPANEL, false, UIType::MAINPANEL));
  }
  /// A cycle with `claimed` days already taken.
  void Seed(bool firstCycle, int claimed) {
    // Only the later calendar needs a write here; a first-cycle seed relies on a fresh record
    // still having its first-week flag set.
    if (!firstCycle) PlayerLocalData::ModifFirstWeekSign(false);
    // Each claimed day is one time mark, and the length of the list is the day count. Seed(false,
    // 3) writes now-1000, now-1001 and now-1002: all in the past and no two alike.
    for (int i = 0; i < claimed; ++i) PlayerLocalData::ModifSignRate(t.clock.NowMs() - 1000 - i);
  }
  // Children 0 to 6 of the calendar in use are the days, and child 7 is the footer holding the
  // "count" text. It goes through useItem, so it reads whichever of the two calendars the panel
  // picked.
  std::string Footer(SignPanel* p) {
    return RewardPanelKit::GetText(
        RewardPanelKit::At(&p->useItem->GetChild(7)->gameObject(), "count"));
  }
  bool Interactable(const std::string& button) {
    return t.Find("SignPanel/root/" + button)->GetComponent<eng::Button>()->interactable;
  }
  testing::RewardPanelWorld t;
};

TEST_F(SignTest, PlainFirstClaimCountsAtOnceAndGrantsUnlimitedEnergyFromNow) {
  SignPanel* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->useItem->gameObject().name(), "Items1");
  EXPECT_EQ(Footer(p), "0/7");
  ASSERT_TRUE(t.Click("SignPanel/root/ClaimBtn"));
  // No time has run since the click, so the count must change within the button's handler, not at
  // the end of the fly-in.
  EXPECT_EQ(Footer(p), "1/7");
  // Both buttons go off together, so one day cannot be claimed plain and then doubled.
  EXPECT_FALSE(Interactable("ClaimBtn"));
  EXPECT_FALSE(Interactable("DoubleBtn"));
  // Saved at the press, with the day's mark; the fly-in only shows it.
  EXPECT_EQ(PlayerLocalData::ModifInfinitePowerTime(0), t.clock.NowMs() + 5 * kMinute);
  EXPECT_EQ(PlayerLocalData::ModifSignRate(0).size(), 1u);
  // The two runs bracket the closing: still open 1.25 s after the press, closed by 1.6 s.
  t.Run(1.25f);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  t.Run(0.35f);
  EXPECT_FALSE(p->gameObject()->activeSelf()) << "closes 0.3 s after the fly-in";
}

// Each row: the cycle, the day claimed (0-based), doubled or not, and what it pays.
struct ClaimCase {
  bool first;
  // Also the number of days seeded beforehand: day 6 needs six earlier claims.
  int day;
  bool doubled;
  // Amounts gained by the claim, compared as differences from the balances before it.
  int gems, power, hearts;
  int64_t unlimitedMinutes;  // measured from now; -1: left as it was
  bool extraDraw;            // the skin bonus shown, panel left open
};

class SignClaims : public SignTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(SignClaims, PaysTheDay) {
  const ClaimCase c = GetParam();
  Seed(c.first, c.day);
  // A running unlimited-energy period: a new one replaces it instead of adding to it.
  const int64_t running = t.clock.NowMs() + 60 * kMinute;
  // Sixty minutes is longer than any grant in the table, so replacing and adding give different
  // results: a 5-minute grant must leave now + 5 minutes, not now + 65.
  PlayerLocalData::ModifInfinitePowerTime(running);
  // Passing 0 reads a balance without changing it. The starting values are kept so the checks do
  // not depend on what a fresh record holds.
  const int gems = PlayerLocalData::ModifDiamond(0), power = PlayerLocalData::ModifPower(0),
            hearts = PlayerLocalData::ModifHeart(0);
  SignPanel* p = Open();
  EXPECT_EQ(p->useItem->gameObject().name(), c.first ? "Items1" : "Items2");
  ASSERT_TRUE(t.Click(c.doubled ? "SignPanel/root/DoubleBtn" : "SignPanel/root/ClaimBtn"));
  // Long enough for a doubled claim to get its video answer and for an ordinary claim to close the
  // panel.
  t.Run(2.0f);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0) - gems, c.gems);
  EXPECT_EQ(PlayerLocalData::ModifPower(0) - power, c.power);
  EXPECT_EQ(PlayerLocalData::ModifHeart(0) - hearts, c.hearts);
  // The match is exact to the millisecond, so it depends on the manual clock standing still while
  // t.Run plays the panel's time.
  EXPECT_EQ(PlayerLocalData::ModifInfinitePowerTime(0),
            c.unlimitedMinutes < 0 ? running : t.clock.NowMs() + c.unlimitedMinutes * kMinute);
  EXPECT_EQ(PlayerLocalData::ModifSignRate(0).size(), static_cast<size_t>(c.day + 1));
  EXPECT_EQ(p->ExtraDraw->activeSelf(), c.extraDraw);
  // The panel closes by itself unless the skin bonus is shown; then it has to stay open for the
  // player's choice.
  EXPECT_EQ(p->gameObject()->activeSelf(), c.extraDraw);
  const auto& owned = PlayerLocalData::ModifOwnSkins(-1);
  // Counting, rather than searching, also catches a skin added twice, which matters for the
  // doubled seventh day.
  EXPECT_EQ(std::count(owned.begin(), owned.end(), SignPanel::kSignSkin), c.extraDraw ? 1 : 0);
  if (c.doubled) EXPECT_EQ(PlayerLocalData::ModifWatchVideoCount(0), 1);
  // The seventh claim ends the first cycle for good. Passing true here only reads the flag; Seed
  // clears it by passing false.
  if (c.day == 6) EXPECT_FALSE(PlayerLocalData::ModifFirstWeekSign(true));
}

// Doubling turns 5 unlimited minutes into 10 and the first seventh day's 50 gems into 100. On the
// later seventh day only the energy doubles, 10 to 20, while the gems stay at 100.
INSTANTIATE_TEST_SUITE_P(Table, SignClaims,
                         ::testing::Values(ClaimCase{true, 0, false, 0, 0, 0, 5, false},
                                           ClaimCase{true, 0, true, 0, 0, 0, 10, false},
                                           ClaimCase{true, 2, true, 0, 0, 2, -1, false},
                                           ClaimCase{false, 3, false, 0, 0, 0, 5, false},
                                           ClaimCase{false, 3, true, 0, 0, 0, 10, false},
                                           // Seventh days: the bonus is never doubled.
                                           ClaimCase{true, 6, false, 50, 0, 0, -1, true},
                                           ClaimCase{true, 6, true, 100, 0, 0, -1, true},
                                           ClaimCase{false, 6, false, 100, 10, 0, -1, false},
                                           ClaimCase{false, 6, true, 100, 20, 0, -1, false}));

TEST_F(SignTest, FirstCycleEndsWithTheSkinThenLaterCyclesForGood) {
  // Six days are taken, so the next click claims the seventh and completes the first cycle.
  Seed(true, 6);
  SignPanel* p = Open();
  ASSERT_TRUE(t.Click("SignPanel/root/ClaimBtn"));
  // Well past the 1.6 s in which an ordinary claim closes the panel, so a panel still open is
  // really waiting.
  t.Run(3.0f);
  ASSERT_TRUE(p->gameObject()->activeSelf()) << "the skin bonus waits for the player";
  ASSERT_TRUE(t.Click("SignPanel/ExtraDraw/box/useSkinBtn"));
  EXPECT_EQ(PlayerLocalData::ModifUseSkin(-1), SignPanel::kSignSkin);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  // The boot empties a full cycle on a later day; every cycle from now on is the later one.
  for (int cycle = 0; cycle < 2; ++cycle) {
    PlayerLocalData::ResetSignRate();
    t.clock.Advance(24 * testing::kHour);
    Open();
    // p comes from the first opening, so this relies on the manager showing the same panel object
    // again.
    EXPECT_EQ(p->useItem->gameObject().name(), "Items2");
    EXPECT_FALSE(t.Find("SignPanel/root/Items1")->activeSelf());
    EXPECT_EQ(Footer(p), "0/7");
    for (int day = 0; day < 7; ++day) {
      // Each claim closes the panel, so every day after the first needs a new opening; the first
      // day uses the one made above for the calendar checks.
      if (day > 0) Open();
      ASSERT_TRUE(t.Click("SignPanel/root/ClaimBtn"));
      t.Run(2.0f);
    }
    // The list is full again, which gives the second pass a complete later cycle to reset.
    EXPECT_EQ(PlayerLocalData::ModifSignRate(0).size(), 7u);
  }
}

TEST_F(SignTest, AVideoNotWatchedGivesTheButtonsBackAndGrantsNothing) {
  t.videoOk = false;
  SignPanel* p = Open();
  ASSERT_TRUE(t.Click("SignPanel/root/DoubleBtn"));
  // Checked before any time runs: the plain claim is blocked while the video's answer is awaited,
  // so the day cannot be paid twice.
  EXPECT_FALSE(Interactable("ClaimBtn"));
  t.Run(2.0f);
  EXPECT_TRUE(Interactable("ClaimBtn"));
  EXPECT_TRUE(Interactable("DoubleBtn"));
  EXPECT_TRUE(PlayerLocalData::ModifSignRate(0).empty());
  // Zero means no unlimited period was ever set, as the record is fresh and nothing was granted.
  EXPECT_EQ(PlayerLocalData::ModifInfinitePowerTime(0), 0);
  EXPECT_EQ(Footer(p), "0/7");
  // The request is recorded even though the video failed, and exactly one is made.
  ASSERT_EQ(t.placements.size(), 1u);
  EXPECT_EQ(t.placements[0], "video_get_double_signPanel");
}

TEST_F(SignTest, CalendarShowsClaimedDaysAndTodayAtOpening) {
  Seed(false, 3);
  SignPanel* p = Open();
  for (int i = 0; i < 7; ++i) {
    eng::GameObject* day = &p->useItem->GetChild(i)->gameObject();
    // Child 4 is the claimed mark, and the first child of child 0 marks today. With three days
    // taken, the marks are on days 0, 1 and 2, and only day 3 is today.
    EXPECT_EQ(RewardPanelKit::Child(day, 4)->activeSelf(), i < 3) << i;
    EXPECT_EQ(RewardPanelKit::Child(RewardPanelKit::Child(day, 0), 0)->activeSelf(), i == 3) << i;
  }
  EXPECT_EQ(Footer(p), "3/7");
}

}  // namespace
}  // namespace vireon
