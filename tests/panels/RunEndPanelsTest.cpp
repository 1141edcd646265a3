// The result and revive panels from their shipped templates, driven through their own buttons
// with the wall clock and the frame clock under the test's hand.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/level/GameManager.h"
#include "game/level/PanelRequests.h"
#include "game/level/RegisterLevelComponents.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RegisterPanelComponents.h"
#include "game/panels/RevivePanel.h"
#include "game/panels/SuccedPanel.h"
#include "game/ui/TipsEff.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {
namespace {

/// Stands in for the energy, gems and lives panels opened over the revive panel.
class OverlayPanel : public UIBase {
  // The templates the fixture writes ask for this type by the string "OverlayPanel", so it has to
  // be registered before one of them is opened.
  ENG_COMPONENT(OverlayPanel)
};

// Milliseconds. The manual clock starts here and no test moves it, so a time relative to kNow
// keeps its distance for the whole test.
constexpr int64_t kNow = 1767225600000;  // 2026-01-01 00:00 UTC

// Tests put a run's figures on the GameManager, open a panel through PanelRequests and press its
// buttons. Balances are read back from PlayerLocalData, whose Modif calls with 0 serve as plain
// reads.
struct RunEnd : ::testing::Test {
  RunEnd() {
    RegisterPanelComponents();
    RegisterLevelComponents();
    eng::ComponentRegistry::Get().Register<OverlayPanel>();
    // Puts a bare template at each of the three resource paths, so opening one of these panels
    // yields an inactive object with an OverlayPanel. This must come before the first time one is
    // shown.
    for (const char* name : {"DiamondPanel", "PowerPanel", "LifePanel"})
      w.WriteResource(
          std::string("UIPanel/") + name + "/" + name,
          std::string(R"({"objects":[{"name":")") + name +
              R"(","active":false,"components":[{"type":"RectTransform"},{"type":"OverlayPanel"}]}]})");
    // The global clock now points at a member of this fixture, which is why the destructor has to
    // clear it.
    eng::WallClock::SetCurrent(&clock);
    eng::MainThreadQueue::Shared().SetMainThread();
    manager = UIManager::Instance();
    gm = GameManager::Instance();
    // Panel requests and the ad log outlive a single test, so what an earlier one left is dropped
    // before anything is counted.
    PanelRequests::Clear();
    PanelAds::ClearLog();
    // Answers within the request itself and reads videoOk at that moment, so a test can change the
    // outcome between two presses.
    PanelAds::SetRewardBackend(
        [this](PanelAds::Result done, const std::string&) { done(videoOk); });
    // A new player's first run sends no result event, so tests that expect one need this off.
    PlayerLocalData::ModifNewPlayer(false);
  }
  ~RunEnd() override {
    // The backend's lambda holds `this`, so it has to go before the fixture does.
    PanelAds::SetRewardBackend(nullptr);
    eng::WallClock::SetCurrent(nullptr);
  }

  // Passes frame time only; the wall clock stands still. The 1e-6 keeps a rounding error in the
  // summed frame times from costing one frame too many.
  void Run(float seconds) {
    const double end = eng::Time::time + seconds - 1e-6;
    while (eng::Time::time < end) {
      // Draining comes before the frame, so a video answer queued by the last click reaches the
      // panel in the first frame of the run.
      eng::MainThreadQueue::Shared().Drain();
      w.Frame();
    }
  }
  // Goes through the UI's own click, which can refuse a button, instead of calling the handler. A
  // failed ASSERT leaves only this helper; the calling test carries on with the failure recorded.
  void Click(UIType panel, const std::string& path) {
    eng::GameObject* go = manager->GetUiBase(panel);
    ASSERT_NE(go, nullptr);
    eng::Transform* t = go->transform().Find(path);
    ASSERT_NE(t, nullptr) << path;
    // Panels may have been opened or changed since the last frame, so the layout is brought up to
    // date before the press.
    w.ui.Layout(w.world);
    std::string error;
    ASSERT_TRUE(w.ui.Click(t->gameObject(), error)) << path << ": " << error;
  }
  // Takes the parents into account: an active button under a hidden node is not shown. A path that
  // is not found also gives false.
  bool Shown(UIType panel, const std::string& path) {
    eng::Transform* t = manager->GetUiBase(panel)->transform().Find(path);
    return t && t->gameObject().activeInHierarchy();
  }
  std::string Text(UIType panel, const std::string& path) {
    eng::Transform* t = manager->GetUiBase(panel)->transform().Find(path);
    // The "?" tells a missing object apart from a label that is really empty.
    return t ? t->gameObject().GetComponent<eng::Text>()->text : "?";
  }
  // The figures have to be on the GameManager before the request, because the panel reads and
  // saves them as it opens. `percent` is a fraction, 1.0 for a finished level. Other fields, such
  // as endTime, keep what the test gave them.
  SuccedPanel* Result(int level, float percent, int crowns, int gems) {
    gm->curLevelID = level;
    gm->gamePercent = percent;
    gm->crownCount = crowns;
    gm->diaCount = gems;
    PanelRequests::Show(UIType::SUCCEDPANEL);
    return static_cast<SuccedPanel*>(manager->Panel(UIType::SUCCEDPANEL));
  }
  // Sets up nothing itself: the revival counts and the progress on the GameManager are those the
  // test left there.
  RevivePanel* Revive() {
    PanelRequests::Show(UIType::REVIVEPANEL);
    return static_cast<RevivePanel*>(manager->Panel(UIType::REVIVEPANEL));
  }
  std::string LastTip() {
    eng::GameObject* tips = TipsEff::Instance()->Tips.get();
    // A toast that has gone reads as an empty string, so a test with several rows lets it run out
    // before the next one.
    if (!tips || !tips->activeSelf()) return "";
    auto* t = tips->GetComponentInChildren<eng::Text>(true);
    return t ? t->text : "";
  }

  testing::UiTestWorld w;
  eng::ManualWallClock clock{kNow};
  UIManager* manager = nullptr;
  GameManager* gm = nullptr;
  bool videoOk = true;
};

// ---- the result panel ----------------------------------------------------------------------

struct ResultCase {
  const char* name;
  int level;
  // A fraction; the panel cuts it to whole percent, so 0.429 reads "42%".
  float percent;
  int crowns, gems;
  const char *percentText, *crownCount, *crownDraw, *gemCount, *gemDraw, *gemPercent;
  // The sum of the two draws: three crowns give 10 and five gems give 10, so the first row pays
  // 20.
  int payout;  // gems at 3.2 s
  bool next, retry;
};

// Each gem pays 2, on a failed run too, but crowns count only on a finished one: the 42.9% row
// picked up 2 crowns, shows x0 and pays just 2 for its gem. One crown pays 3 and three pay 10.
// Level 0 has 3 gems to find, the others here 5.
const ResultCase kResults[] = {
    {"win level 1, all", 1, 1.0f, 3, 5, "100%", "x3", "+10", "x5", "+10", "5/5", 20, true, false},
    {"fail at 42.9%", 1, 0.429f, 2, 1, "42%", "x0", "+0", "x1", "+2", "1/5", 2, false, true},
    {"level 0 out of 3", 0, 1.0f, 0, 3, "100%", "x0", "+0", "x3", "+6", "3/3", 6, true, false},
    {"last level: no Next", 5, 1.0f, 1, 0, "100%", "x1", "+3", "x0", "+0", "0/5", 3, false, false},
    {"nothing picked", 2, 0.3f, 0, 0, "30%", "x0", "+0", "x0", "+0", "0/5", 0, false, true},
};

TEST_F(RunEnd, ResultShowsTheRunAndSavesItsBonusAsItOpens) {
  for (const ResultCase& c : kResults) {
    SCOPED_TRACE(c.name);
    // Takes the whole balance away, so the payout can be compared as it stands, without the
    // earlier rows.
    PlayerLocalData::ModifDiamond(-PlayerLocalData::ModifDiamond(0));
    SuccedPanel* p = Result(c.level, c.percent, c.crowns, c.gems);
    ASSERT_NE(p, nullptr);
    // The results and the plain bonus are one save as the panel opens; the cards follow.
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0), c.payout);
    const auto S = UIType::SUCCEDPANEL;
    EXPECT_EQ(Text(S, "root/percent"), c.percentText);
    EXPECT_EQ(Text(S, "root/stats/CrownCount"), c.crownCount);
    EXPECT_EQ(Text(S, "root/Draw1/CrownDraw"), c.crownDraw);
    EXPECT_EQ(Text(S, "root/stats/DiamondCount"), c.gemCount);
    EXPECT_EQ(Text(S, "root/Draw2/DiamondDraw"), c.gemDraw);
    EXPECT_EQ(Text(S, "root/stats/DiamondPercent"), c.gemPercent);
    EXPECT_EQ(p->crowns->currentState(),
              c.percent >= 1 ? "Crown" + std::to_string(c.crowns) : std::string("Crown0"));
    // The checks fall at about 2.9, 3.1, 3.3 and 4.3 s after opening. The third looks at the
    // balance again to show that the cards' animation does not pay a second time.
    Run(2.9f);
    EXPECT_FALSE(Shown(S, "root/CloseBtn"));
    Run(0.2f);
    EXPECT_TRUE(Shown(S, "root/CloseBtn"));  // 3 s after opening
    Run(0.2f);
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0), c.payout);
    Run(1.0f);
    EXPECT_TRUE(Shown(S, "root/HomeBtn"));
    EXPECT_EQ(Shown(S, "root/NextBtn"), c.next);
    EXPECT_EQ(Shown(S, "root/RetryBtn"), c.retry);
    Click(S, "root/HomeBtn");
    EXPECT_FALSE(manager->IsActive(S));
    // Leaving clears the run's pickups, so they cannot be paid again with the next result.
    EXPECT_EQ(gm->crownCount, 0);
    EXPECT_EQ(gm->diaCount, 0);
  }
}

// Three crowns and five gems pay 20 as the panel opens. The watched video adds three times that,
// 20 + 60 = 80; a skipped one leaves the 20 and keeps the panel open. The skipped row comes first,
// so the final level and watch count stem from the watched one alone.
TEST_F(RunEnd, TripleVideoPaysThreeTimesOnTopOfThePlainPayout) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "video watched" : "video skipped");
    videoOk = ok;
    PlayerLocalData::ModifDiamond(-PlayerLocalData::ModifDiamond(0));
    Result(1, 1.0f, 3, 5);
    Run(4.5f);
    Click(UIType::SUCCEDPANEL, "root/more/TripleBtn");
    Run(1.5f);
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0), ok ? 80 : 20);
    EXPECT_EQ(manager->IsActive(UIType::SUCCEDPANEL), !ok);
    EXPECT_EQ(PlayerLocalData::ModifWatchVideoCount(0), ok ? 1 : 0);
    // A skipped video does not close the panel, so it is closed here before the next result is
    // requested.
    if (!ok) Click(UIType::SUCCEDPANEL, "root/HomeBtn");
  }
  EXPECT_EQ(gm->curLevelID, 2);  // the video also moved on to the next level
  EXPECT_EQ(PlayerLocalData::Record().CurrentLevel, 2);
}

TEST_F(RunEnd, WatchForGemsPaysFiftyOnceAShowing) {
  // No crowns and no gems means a plain payout of 0, so the 50 read below comes from the video
  // alone.
  Result(2, 0.5f, 0, 0);
  Run(2);
  Click(UIType::SUCCEDPANEL, "root/watch/watchBtn");
  Run(1.3f);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 50);
  std::string error;
  eng::GameObject& btn = manager->GetUiBase(UIType::SUCCEDPANEL)
                             ->transform()
                             .Find("root/watch/watchBtn")
                             ->gameObject();
  EXPECT_FALSE(w.ui.Click(btn, error));  // used up until the panel opens again
  EXPECT_EQ(PanelAds::requested().back(), "video_get_Diamond_SucceedPanel");
}

// The whole percent is compared with the stored best: 0.429 becomes 42, which only equals the
// stored 42 and earns no tip, while 0.6 beats 50. Every row has its own level, so no row's best
// affects another.
TEST_F(RunEnd, NewRecordTipOnlyForABetterRunAndTheBestStaysAtMost100) {
  struct Case {
    int level, stored;
    float percent;
    bool tip;
    int best;
  } cases[] = {{3, 50, 0.6f, true, 60},
               {4, 42, 0.429f, false, 42},
               {1, 100, 1.0f, false, 100},
               {2, 99, 1.0f, true, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    PlayerLocalData::ModifLevelRate(c.level, c.stored);
    Result(c.level, c.percent, 0, 0);
    EXPECT_EQ(Shown(UIType::SUCCEDPANEL, "root/tips"), c.tip);
    // Passing 0 leaves the best as it is and returns the rates, indexed by level.
    EXPECT_EQ(PlayerLocalData::ModifLevelRate(c.level, 0)[c.level], c.best);
    Run(2);
    Click(UIType::SUCCEDPANEL, "root/HomeBtn");
  }
}

TEST_F(RunEnd, NextMovesOnAndGrantsTheFollowingLevelForThisProcess) {
  // From level 2 the player moves on to 3. Level 5 is the last and stays at 5.
  struct Case {
    int level, now;
  } cases[] = {{2, 3}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    gm->UnlockLevels = {0, c.level};
    Result(c.level, 1.0f, 0, 0);
    // The last level shows no Next button, so the handler is called directly to cover that row as
    // well.
    manager->GetUiBase(UIType::SUCCEDPANEL)->GetComponent<SuccedPanel>()->onNextBtnClick();
    EXPECT_EQ(gm->curLevelID, c.now);
    EXPECT_EQ(PlayerLocalData::Record().CurrentLevel, c.now);
    const bool kept = c.level == c.now;  // the last level grants itself again
    // Next takes out the level just played and puts in the one to come, exactly once: {0, 2} ends
    // without 2 and with a single 3. On the last level both are the same, so 5 must be there once,
    // neither lost nor doubled.
    EXPECT_EQ(std::count(gm->UnlockLevels.begin(), gm->UnlockLevels.end(), c.now), 1);
    EXPECT_EQ(std::count(gm->UnlockLevels.begin(), gm->UnlockLevels.end(), c.level), kept ? 1 : 0);
  }
}

// The rows share one record and build on each other, so their order matters. Winning level 3 and
// reaching 90% on level 0 add nothing; a full run of level 0 adds 1, and of level 1 adds 2.
TEST_F(RunEnd, WinningMinuetAndSpringUnlockTheirFollowersForGood) {
  struct Case {
    int level;
    float percent;
    std::vector<int> unlocked;
  } cases[] = {{3, 1.0f, {0}}, {0, 0.9f, {0}}, {0, 1.0f, {0, 1}}, {1, 1.0f, {0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Result(c.level, c.percent, 0, 0);
    // Level 0 is already unlocked, so passing it changes nothing and returns the list.
    EXPECT_EQ(PlayerLocalData::ModifUnlockLevel(0), c.unlocked);
    Run(2);
    Click(UIType::SUCCEDPANEL, "root/HomeBtn");
  }
}

TEST_F(RunEnd, RatingIsOfferedAfterASuccessAtMostOnceIn48Hours) {
  // 48 hours in milliseconds: 48 * 3600 * 1000. Exactly that long since the last offer is enough,
  // and one millisecond less is not. A last time of 0 lies far enough back to count as due.
  constexpr int64_t h48 = 172800000;
  struct Case {
    bool success, isRate;
    int64_t last;
    bool offer;
  } cases[] = {{true, false, 0, true},
               {false, false, 0, false},
               {true, true, 0, false},
               {true, false, kNow - h48, true},
               {true, false, kNow - h48 + 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(SuccedPanel::ShouldOfferRating(c.success, c.isRate, c.last, kNow), c.offer)
        << c.success << c.isRate << c.last;
}

TEST_F(RunEnd, ResultEventsExceptForANewPlayersFirstRun) {
  struct Case {
    bool newPlayer;
    int level;
    float percent;
    const char* event;
    const char* outcome;  // RunEnd's value: every run, a new player's first too
    const char* shown;    // the result event's value: the percent on the panel
  } cases[] = {{true, 0, 1.0f, nullptr, "win", ""},
               {true, 0, 0.2f, nullptr, "fail", ""},
               {false, 5, 1.0f, "SucceedLevel Level05", "win", "100"},
               {false, 1, 0.237f, "FailLevel Level01", "fail", "23"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    PanelAds::ClearLog();
    OurGameAnalysis::ClearRunEvents();
    // A fresh record marks a new player; the test's own record does not.
    eng::PrefsStore fresh;
    // Nothing has been written to this path, so the store comes up empty and the record pulled
    // from it has its defaults.
    fresh.Load(w.dir / "fresh.json");
    PlayerLocalData::PullData(c.newPlayer ? fresh : w.prefs);
    // Has to be set before the result opens, as the events are sent during the opening.
    gm->endTime = 31.25f;
    Result(c.level, c.percent, 0, 0);
    if (c.event)
      EXPECT_EQ(PanelAds::events(), std::vector<std::string>{c.event});
    else
      EXPECT_TRUE(PanelAds::events().empty());
    // Where the run ended rides on RunEnd and on the result event alike.
    const auto& sent = OurGameAnalysis::RunEvents();
    // An ASSERT, because the entries are indexed below. A run without a result event still sends
    // RunEnd.
    ASSERT_EQ(sent.size(), c.event ? 2u : 1u);
    for (const AnalyticsEvent& e : sent) {
      EXPECT_EQ(e.label, fmt::format("Level{:02d}", c.level));
      EXPECT_TRUE(e.hasRun);
      EXPECT_FLOAT_EQ(e.run.songTime, 31.25f);
      // The run carries the exact percent while the result event's value is cut to a whole one:
      // 0.237 gives 23.7 here and "23" there.
      EXPECT_NEAR(e.run.percent, c.percent * 100, 1e-3);
    }
    EXPECT_EQ(sent[0].name, "RunEnd");
    EXPECT_EQ(sent[0].value, c.outcome);
    if (c.event) EXPECT_EQ(sent[1].value, c.shown);
    Run(2);
    Click(UIType::SUCCEDPANEL, "root/HomeBtn");
  }
}

// Covers paying one energy, having none, and an infinite period that lets a player with 0 restart
// without paying. The panel closes in all three, even when the retry is refused.
TEST_F(RunEnd, RetryTakesEnergyLikeStart) {
  struct Case {
    int power;
    int64_t infiniteUntil;
    int powerAfter;
    bool restart;
    const char* tip;
  } cases[] = {
      {3, 0, 2, true, ""}, {0, 0, 0, false, "Lack of cube"}, {0, kNow + 60000, 0, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    // ModifPower adds, so the difference to the present value brings it to exactly c.power.
    PlayerLocalData::ModifPower(c.power - PlayerLocalData::ModifPower(0));
    // A running clock: the user-data bar over the result panel refills a stopped one.
    PlayerLocalData::ResetReducePowerTime(kNow);
    PlayerLocalData::ModifInfinitePowerTime(c.infiniteUntil);
    Result(1, 0.5f, 0, 0);
    Run(2);
    Click(UIType::SUCCEDPANEL, "root/RetryBtn");
    EXPECT_EQ(PlayerLocalData::ModifPower(0), c.powerAfter);
    EXPECT_EQ(gm->IsRestart, c.restart);
    EXPECT_EQ(PlayerLocalData::Record().ReducePowerTime, kNow);  // a running clock keeps its start
    EXPECT_EQ(LastTip(), c.tip);
    EXPECT_FALSE(manager->IsActive(UIType::SUCCEDPANEL));
    // Cleared by hand, or the second row, which expects no restart, would see the first one's
    // flag.
    gm->IsRestart = false;
    Run(2);  // the toast goes
  }
}

// ---- the revive panel ----------------------------------------------------------------------

TEST_F(RunEnd, GemRevivalsCost15Then20Then25) {
  // Enough for all three prices, 15 + 20 + 25 = 60, so no revival fails for lack of gems.
  PlayerLocalData::ModifDiamond(100);
  // The revival counts are left alone between passes, since the price climbs from one opening to
  // the next.
  for (int price : {15, 20, 25}) {
    SCOPED_TRACE(price);
    const int before = PlayerLocalData::ModifDiamond(0);
    Revive();
    EXPECT_EQ(Text(UIType::REVIVEPANEL, "root/RestartBtn/Text"), "X" + std::to_string(price));
    Click(UIType::REVIVEPANEL, "root/RestartBtn");
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0), before - price);
    EXPECT_TRUE(gm->IsRevive);
    EXPECT_FALSE(manager->IsActive(UIType::REVIVEPANEL));
    // Reset so that each pass proves its own revival.
    gm->IsRevive = false;
  }
  EXPECT_EQ(gm->RevivedCount, 3);
  EXPECT_EQ(gm->DiamondRevivedCount, 3);
  EXPECT_EQ(PlayerLocalData::Record().ReviveCount, 3);
}

TEST_F(RunEnd, TooFewGemsOrNoLivesLeaveThePanelOpen) {
  // One gem short of the first price of 15.
  PlayerLocalData::ModifDiamond(14);
  Revive();
  Click(UIType::REVIVEPANEL, "root/RestartBtn");
  EXPECT_EQ(LastTip(), "Lack of gems");
  EXPECT_TRUE(manager->IsActive(UIType::REVIVEPANEL));
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 14);
  EXPECT_FALSE(gm->IsRevive);
}

TEST_F(RunEnd, VideoRevivalIsOfferedOnlyWithoutLives) {
  struct Case {
    int lives;
    bool video;
    bool ok;
  } cases[] = {{0, true, false}, {0, true, true}, {2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lives);
    videoOk = c.ok;
    PlayerLocalData::ModifHeart(c.lives - PlayerLocalData::ModifHeart(0));
    // Back to zero, so the count checked below is this row's revival alone.
    gm->RevivedCount = 0;
    Revive();
    EXPECT_EQ(Shown(UIType::REVIVEPANEL, "root/WatchBtn"), c.video);
    EXPECT_EQ(Shown(UIType::REVIVEPANEL, "root/HeartBtn"), !c.video);
    Click(UIType::REVIVEPANEL, c.video ? "root/WatchBtn" : "root/HeartBtn");
    // A few frames for the video's answer to come through the main-thread queue.
    Run(0.1f);
    EXPECT_EQ(gm->IsRevive, c.ok);
    EXPECT_EQ(gm->RevivedCount, c.ok ? 1 : 0);
    // A video revival costs no life, so 0 stays 0; the heart button takes one, 2 to 1.
    EXPECT_EQ(PlayerLocalData::ModifHeart(0), c.video ? 0 : c.lives - 1);
    if (c.video) EXPECT_EQ(PanelAds::requested().back(), "video_get_videoRevive_revivePanel");
    // A skipped video leaves the panel open, and it must be closed before the next row opens it
    // afresh.
    if (manager->IsActive(UIType::REVIVEPANEL)) manager->HidePanel(UIType::REVIVEPANEL, false);
    gm->IsRevive = false;
  }
}

TEST_F(RunEnd, EachRevivalSendsItsKindAndWhereTheLineDied) {
  struct Case {
    int lives;
    bool videoOk;
    const char* button;
    const char* kind;  // nullptr: no revival, no event
  } cases[] = {{1, true, "root/HeartBtn", "life"},
               {0, true, "root/WatchBtn", "video"},
               {0, false, "root/WatchBtn", nullptr},
               {0, true, "root/RestartBtn", "gems"}};
  // Pays for the last row, the only one that spends gems.
  PlayerLocalData::ModifDiamond(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    videoOk = c.videoOk;
    PlayerLocalData::ModifHeart(c.lives - PlayerLocalData::ModifHeart(0));
    OurGameAnalysis::ClearRunEvents();
    gm->RevivedCount = 0;
    gm->curLevelID = 4;
    gm->endTime = 12.5f;
    gm->gamePercent = 0.125f;
    Revive();
    Click(UIType::REVIVEPANEL, c.button);
    Run(0.1f);
    const int revives = OurGameAnalysis::Count("Revive");
    // Stops the test when the count is off, because `e` below is set only if a Revive event was
    // sent.
    ASSERT_EQ(revives, c.kind ? 1 : 0);
    if (c.kind) {
      const AnalyticsEvent* e = nullptr;
      for (const auto& x : OurGameAnalysis::RunEvents())
        if (x.name == "Revive") e = &x;
      EXPECT_EQ(e->label, "Level04");
      EXPECT_EQ(e->value, c.kind);
      EXPECT_FLOAT_EQ(e->run.songTime, 12.5f);
      // Equal to the song time by coincidence: this one is the fraction 0.125 times 100, the other
      // is 12.5 seconds.
      EXPECT_FLOAT_EQ(e->run.percent, 12.5f);
    }
    if (manager->IsActive(UIType::REVIVEPANEL)) manager->HidePanel(UIType::REVIVEPANEL, false);
    gm->IsRevive = false;
  }
}

TEST_F(RunEnd, ReviveWatchForGemsPaysFiftyWithTheVideoOnceAShowing) {
  Revive();
  Click(UIType::REVIVEPANEL, "root/watchNode/watchBtn");
  // Long enough for the answer and the save, but too short for the counter on the panel, which
  // follows about a second later.
  Run(0.1f);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 50) << "the video and its gems are one save";
  EXPECT_EQ(Text(UIType::REVIVEPANEL, "Top/diamond/Text"), "0") << "the counter waits for them";
  Run(1.2f);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), 50);
  EXPECT_EQ(Text(UIType::REVIVEPANEL, "Top/diamond/Text"), "50");
  EXPECT_EQ(PanelAds::requested().back(), "video_get_Diamond_revivePanel");
  std::string error;
  eng::GameObject& btn = manager->GetUiBase(UIType::REVIVEPANEL)
                             ->transform()
                             .Find("root/watchNode/watchBtn")
                             ->gameObject();
  EXPECT_FALSE(w.ui.Click(btn, error));
  EXPECT_TRUE(manager->IsActive(UIType::REVIVEPANEL));  // the choice is still open
}

TEST_F(RunEnd, CountdownHoldsUnderTheGemsPanelAndResumes) {
  RevivePanel* p = Revive();
  Run(1.0f);
  // The countdown starts from 5 s, so one second leaves 4.
  EXPECT_NEAR(p->TotalTime, 4.0f, 0.05f);
  Click(UIType::REVIVEPANEL, "Top/diamond");
  ASSERT_TRUE(manager->IsActive(UIType::DIAMONDPANEL));
  // Two seconds pass with the gems panel on top, and neither the countdown nor its label may move.
  Run(2.0f);
  EXPECT_NEAR(p->TotalTime, 4.0f, 0.05f);
  EXPECT_EQ(Text(UIType::REVIVEPANEL, "root/TouchArea/TimeLab"), "4");
  manager->HidePanel(UIType::DIAMONDPANEL, true);
  Run(1.0f);
  EXPECT_NEAR(p->TotalTime, 3.0f, 0.05f);
  // The ring shows the share of time left: 3 of 5 seconds is 0.6.
  EXPECT_NEAR(p->CirMask->fillAmount, 0.6f, 0.01f);
}

TEST_F(RunEnd, FourTapsInTheFirstSecondThenCancelOpensOneResult) {
  // With a life in hand the panel offers the heart button, which is checked once the countdown is
  // over.
  PlayerLocalData::ModifHeart(1);
  gm->gamePercent = 0.4f;
  RevivePanel* p = Revive();
  for (int i = 0; i < 4; ++i) {
    Click(UIType::REVIVEPANEL, "root/TouchArea");
    Run(0.2f);
  }
  // The loop itself lasts only 0.8 s, which would leave about 4.2 s; anything below 1 shows that
  // the taps took off the rest.
  EXPECT_LT(p->TotalTime, 1.0f);
  // The close button waits for the countdown to end, however fast it was tapped down.
  EXPECT_FALSE(Shown(UIType::REVIVEPANEL, "CloseBtn"));
  Run(1.0f);
  EXPECT_TRUE(Shown(UIType::REVIVEPANEL, "CloseBtn"));
  EXPECT_EQ(Text(UIType::REVIVEPANEL, "root/TouchArea/TimeLab"), "0");
  EXPECT_TRUE(Shown(UIType::REVIVEPANEL, "root/HeartBtn"));  // still there to take
  // From here on the log holds only what the cancel sends.
  PanelAds::ClearLog();
  Click(UIType::REVIVEPANEL, "CloseBtn");
  // Called directly, with no frame in between, while the first press has already closed the panel.
  // A second result would show up as a second FailLevel event.
  p->onCancelBtnCiick();  // pressed again before anything moved
  EXPECT_FALSE(manager->IsActive(UIType::REVIVEPANEL));
  EXPECT_TRUE(manager->IsActive(UIType::SUCCEDPANEL));
  EXPECT_EQ(PanelAds::events(), std::vector<std::string>{"FailLevel Level00"});  // opened once
}

}  // namespace
}  // namespace vireon
