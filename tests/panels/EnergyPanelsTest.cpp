// The user-data bar's regeneration and the energy, gems and lives panels, from their shipped
// templates, with the wall clock and the frame clock moved together by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/core/UiText.h"
#include "game/level/GameManager.h"
#include "game/level/RegisterLevelComponents.h"
#include "game/panels/DiamondPanel.h"
#include "game/panels/PanelAds.h"
#include "game/panels/PowerPanel.h"
#include "game/panels/RegisterPanelComponents.h"
#include "game/panels/UserDataPanel.h"
#include "game/ui/TipsEff.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {
namespace {

constexpr int64_t kSecond = 1000;
constexpr int64_t kDay0 = 1767225600000;  // 2026-01-01 00:00 UTC = 08:00 UTC+8

/// Hears the menu's bus, as the main panel would.
class MenuEar : public eng::Component {
  ENG_COMPONENT(MenuEar)
};

// Fixture that ties the game's global services to its own members: the wall clock, the video
// backend and the UI manager. Tests write a record, show a panel, let time run with Pass and read
// the labels back. The record has to be set before the bar is shown, because missed energy is
// granted when the bar is enabled.
struct Energy : ::testing::Test {
  Energy() {
    RegisterPanelComponents();
    RegisterLevelComponents();
    // MenuEar is defined in this test alone, so the two calls above cannot register it.
    eng::ComponentRegistry::Get().Register<MenuEar>();
    eng::WallClock::SetCurrent(&clock);
    eng::MainThreadQueue::Shared().SetMainThread();
    manager = UIManager::Instance();
    PanelAds::ClearLog();
    // Answers inside the request itself with the current `videoOk`, so a test switches between
    // watched and refused videos by setting the flag before the click.
    PanelAds::SetRewardBackend(
        [this](PanelAds::Result done, const std::string&) { done(videoOk); });
    PlayerLocalData::ModifNewPlayer(false);
  }
  // The backend captures `this` and the wall clock is a member. Both are unhooked here, before the
  // members go, or the globals would point into a dead fixture; `w` is destroyed after `clock`.
  ~Energy() override {
    PanelAds::SetRewardBackend(nullptr);
    eng::WallClock::SetCurrent(nullptr);
  }

  /// Game time and the wall clock pass together.
  void Pass(double seconds) {
    const double start = eng::Time::time;
    const int64_t wallStart = clock.NowMs();
    // The small slack keeps rounding in the summed frame times from adding a frame at the end.
    while (eng::Time::time < start + seconds - 1e-6) {
      eng::MainThreadQueue::Shared().Drain();
      // Each wall time is worked out from the start, not added to the last one, so rounding does
      // not build up: the first frames land on 17, 33 and 50 ms. Adding a rounded 17 ms sixty
      // times would give 1020 ms for one second.
      clock.Set(wallStart + std::llround((eng::Time::time + 1.0 / 60.0 - start) * 1000.0));
      w.Frame();
    }
  }
  void SetRecord(int power, int64_t clockStart, int64_t infiniteUntil = 0) {
    // ModifPower adds to the balance, so the wanted value is passed as a difference from the
    // current one.
    PlayerLocalData::ModifPower(power - PlayerLocalData::ModifPower(0));
    // The Reset call is needed because ModifReducePowerTime leaves a running clock as it is.
    PlayerLocalData::ResetReducePowerTime(clockStart);
    PlayerLocalData::ModifInfinitePowerTime(infiniteUntil);
  }
  UserDataPanel* Bar() {
    return static_cast<UserDataPanel*>(manager->ShowPanel(UIType::USERDATAPANEL, false));
  }
  UIBase* Show(UIType t) { return manager->ShowPanel(t, false, UIType::MAINPANEL); }
  void Click(UIType panel, const std::string& path) {
    eng::Transform* t = manager->GetUiBase(panel)->transform().Find(path);
    ASSERT_NE(t, nullptr) << path;
    // Laid out here because no frame may have run since the panel was shown. The ASSERTs in this
    // helper leave only the helper; the calling test goes on.
    w.ui.Layout(w.world);
    std::string error;
    ASSERT_TRUE(w.ui.Click(t->gameObject(), error)) << path << ": " << error;
  }
  std::string Text(UIType panel, const std::string& path) {
    eng::Transform* t = manager->GetUiBase(panel)->transform().Find(path);
    return t ? t->gameObject().GetComponent<eng::Text>()->text : "?";
  }
  eng::Button* Button(UIType panel, const std::string& path) {
    eng::Transform* t = manager->GetUiBase(panel)->transform().Find(path);
    return t ? t->gameObject().GetComponent<eng::Button>() : nullptr;
  }
  bool Grey(eng::Button* b) {
    const glm::vec4 c = b->transform()->Find("Text")->gameObject().GetComponent<eng::Text>()->color;
    // The tolerance of 0.001 is below one colour step (1/255, about 0.0039), so a neighbouring
    // shade does not pass.
    return std::abs(c.r - 136 / 255.0f) < 1e-3f && std::abs(c.g - 130 / 255.0f) < 1e-3f;
  }
  int64_t ClockStart() { return PlayerLocalData::Record().ReducePowerTime; }
  std::string LastTip() {
    eng::GameObject* tips = TipsEff::Instance()->Tips.get();
    // An empty string means that no toast is showing, which lets a test expect "no tip" with the
    // same comparison.
    if (!tips || !tips->activeSelf()) return "";
    auto* t = tips->GetComponentInChildren<eng::Text>(true);
    return t ? t->text : "";
  }

  testing::UiTestWorld w;
  eng::ManualWallClock clock{kDay0};
  UIManager* manager = nullptr;
  bool videoOk = true;
};

TEST_F(Energy, CatchUpOnEnablingThenTheTickFillsTheCapAndStopsTheClock) {
  SetRecord(7, kDay0 - 400 * kSecond);
  UserDataPanel* bar = Bar();
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 9);
  EXPECT_EQ(Text(UIType::USERDATAPANEL, "powerBar/power"), "9/10");
  // Two intervals paid: the start moves on by them, the 40 s left count toward the next point.
  EXPECT_EQ(ClockStart(), kDay0 - 40 * kSecond);
  EXPECT_TRUE(bar->CountdownShown());
  EXPECT_EQ(bar->CountdownText(), "00:02:20");
  // Shown again at once: no interval is paid twice.
  manager->HidePanel(UIType::USERDATAPANEL, false);
  Bar();
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 9);
  Pass(1.05);
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 9);
  Pass(140);
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 10);
  EXPECT_EQ(ClockStart(), 0);
  EXPECT_FALSE(bar->CountdownShown());
  EXPECT_EQ(Text(UIType::USERDATAPANEL, "powerBar/power"), "10/10");
}

TEST_F(Energy, GrantsPastTheCapStopNothingAndTheOldStartGrantsAtOnceLater) {
  // 100 s is short of a point, so the bar opens at 9 with the clock running.
  SetRecord(9, kDay0 - 100 * kSecond);
  Bar();
  PowerPanel::CollectCoin(5);  // a video's payout
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 14);
  Pass(100);
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 14);  // nothing regenerates above the cap
  EXPECT_EQ(ClockStart(), kDay0 - 100 * kSecond);
  // Five plays take 14 down to 9, under the cap again. The old start is by now about 200 s back,
  // so a point is already due.
  for (int i = 0; i < 5; ++i) {
    PlayerLocalData::ModifPower(-1);
    PlayerLocalData::ModifReducePowerTime(clock.NowMs());  // as a play does: a running clock stays
  }
  EXPECT_EQ(ClockStart(), kDay0 - 100 * kSecond);
  Pass(1.05);
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 10);  // the overdue point at the first tick
}

TEST_F(Energy, AStoppedClockBelowTheCapRefillsOnTheNextEnabling) {
  // Start 0 is the stopped state. With energy at 4, enabling the bar grants all six missing points
  // at once.
  SetRecord(4, 0);
  Bar();
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 10);
}

TEST_F(Energy, RegenerationCountsDownAndGainsAPointEvery180s) {
  SetRecord(5, kDay0);
  UserDataPanel* bar = Bar();
  EXPECT_EQ(bar->CountdownText(), "00:03:00");
  Pass(1.0);
  EXPECT_EQ(bar->CountdownText(), "00:02:59");
  // 180.5 s in total, enough for the tick that brings the point.
  Pass(179.5);
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 6);
  EXPECT_GE(ClockStart(), kDay0 + 180 * kSecond);  // restarted when the point came
  manager->HidePanel(UIType::USERDATAPANEL, false);
  // 400 s away hold two whole points, granted together when the bar is enabled again: 6 becomes 8.
  Pass(400);  // hidden: nothing counts...
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 6);
  Bar();  // ...until it comes back
  EXPECT_EQ(PlayerLocalData::ModifPower(0), 8);
}

TEST_F(Energy, TheInfinitePeriodsCountdownGivesWayWithinASecondOfItsEnd) {
  // Both clocks start together: the infinite period ends after 3 s while the ordinary regeneration
  // counts beneath it.
  SetRecord(5, kDay0, kDay0 + 3 * kSecond);
  UserDataPanel* bar = Bar();
  EXPECT_EQ(bar->CountdownText(), "00:00:03");
  EXPECT_TRUE(manager->GetUiBase(UIType::USERDATAPANEL)
                  ->transform()
                  .Find("powerBar/infinite")
                  ->gameObject()
                  .activeSelf());
  Pass(2.0);
  EXPECT_EQ(bar->CountdownText(), "00:00:01");
  Pass(2.0);  // the period ended at 3 s
  EXPECT_TRUE(bar->CountdownShown());
  // The ordinary countdown was not paused by the infinite period: after 4 s it has 176 s left, or
  // 2:56.
  EXPECT_EQ(bar->CountdownText(), "00:02:56");
  EXPECT_FALSE(manager->GetUiBase(UIType::USERDATAPANEL)
                   ->transform()
                   .Find("powerBar/infinite")
                   ->gameObject()
                   .activeSelf());
}

// The player set the device clock back: no point for time that did not pass, and the
// countdown never reads more than 180 s nor below zero.
TEST_F(Energy, AClockSetBackNeverGrantsAndNeverCountsDownFromMoreThan180s) {
  struct Case {
    const char* name;
    int64_t start;  // clock start relative to now
    int64_t back;   // how far the clock goes back after enabling
  } cases[] = {{"start in the future", 3600 * kSecond, 0},
               {"set back while shown", -60 * kSecond, 3600 * kSecond},
               {"set back a day", -170 * kSecond, 86400 * kSecond}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->HidePanel(UIType::USERDATAPANEL, false);
    // Relative to the game's now: earlier rows already set the wall clock back.
    SetRecord(5, TimeUtil::GetCurrentTime() + c.start);
    UserDataPanel* bar = Bar();
    EXPECT_EQ(PlayerLocalData::ModifPower(0), 5);
    clock.Advance(-c.back);
    for (int i = 0; i < 5; ++i) {
      Pass(1.0);
      EXPECT_EQ(PlayerLocalData::ModifPower(0), 5);
      const std::string text = bar->CountdownText();
      EXPECT_EQ(text.size(), 8u) << text;
      EXPECT_LE(text, "00:03:00");
      EXPECT_GE(text, "00:00:00");
    }
  }
}

TEST_F(Energy, FiveEnergyVideosADayThenGreyUntilMidnightUtcPlus8) {
  clock.Set(kDay0 + 8 * 3600 * kSecond);  // 16:00 UTC+8
  SetRecord(0, 0);
  Show(UIType::POWERPANEL);
  const auto P = UIType::POWERPANEL;
  for (int left = 4; left >= 0; --left) {
    Click(P, "root/WatchBtn");
    Pass(1.3);
    EXPECT_EQ(Text(P, "root/WatchRow/WatchCount"), std::to_string(left));
  }
  EXPECT_EQ(PlayerLocalData::ModifPower(0) >= 25, true);
  EXPECT_TRUE(Grey(Button(P, "root/WatchBtn")));
  // Spent for today: a press says why and asks for no video.
  const size_t asked = PanelAds::requested().size();
  Click(P, "root/WatchBtn");
  EXPECT_EQ(LastTip(), vireon::UiText::Get(PanelAds::kDailyLimit));
  EXPECT_EQ(PanelAds::requested().size(), asked);
  Pass(1.5);  // the toast goes
  struct Reopen {
    int64_t at;
    const char* left;
  } reopen[] = {{kDay0 + 15 * 3600 * kSecond, "0"},      // 23:00 UTC+8, same day
                {kDay0 + 16 * 3600 * kSecond - 1, "0"},  // a millisecond before midnight
                {kDay0 + 16 * 3600 * kSecond, "5"}};     // 00:00 UTC+8: a new day
  for (const Reopen& r : reopen) {
    manager->HidePanel(P, false);
    clock.Set(r.at);
    Show(P);
    EXPECT_EQ(Text(P, "root/WatchRow/WatchCount"), r.left) << r.at;
  }
  EXPECT_TRUE(Button(P, "root/WatchBtn")->interactable);
  // UTC midnight is not the day boundary: 08:00 UTC+8 the next morning is still the same day.
  PlayerLocalData::ModifDailyPowerCount(5);
  manager->HidePanel(P, false);
  clock.Set(kDay0 + 24 * 3600 * kSecond);
  Show(P);
  EXPECT_EQ(Text(P, "root/WatchRow/WatchCount"), "0");
}

TEST_F(Energy, ExchangesCost50GemsFor5Or10) {
  // The bar is not shown in this test, so the stopped clock does not refill the energy and the
  // sums stay exact.
  SetRecord(2, 0);
  PlayerLocalData::ModifDiamond(120);
  Show(UIType::POWERPANEL);
  // Expected balances after each click, starting from 120 gems and 2 energy: 50 gems buy 5, then
  // 50 buy 10. The last 20 gems are too few, so that click changes nothing and only shows the
  // toast.
  struct Case {
    const char* button;
    int gems, power;
    const char* tip;
  } cases[] = {{"root/Exchange1", 70, 7, ""},
               {"root/Exchange2", 20, 17, ""},
               {"root/Exchange1", 20, 17, "Lack of gems"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Click(UIType::POWERPANEL, c.button);
    // Read straight after the click, because the toast is gone by the time the balances have been
    // checked.
    EXPECT_EQ(LastTip(), c.tip);
    Pass(1.3);
    EXPECT_EQ(PlayerLocalData::ModifDiamond(0), c.gems);
    EXPECT_EQ(PlayerLocalData::ModifPower(0), c.power);
    Pass(1.5);  // the toast goes
  }
  EXPECT_EQ(ClockStart(), 0);  // grants neither start nor stop the clock
}

TEST_F(Energy, FiveGemVideosPay150AndTheDayStartsOverAtMidnightUtcPlus8) {
  PlayerLocalData::ModifDailyGemsCount(3);  // left over from a day long gone (marker 0)
  Show(UIType::DIAMONDPANEL);
  const auto D = UIType::DIAMONDPANEL;
  EXPECT_EQ(Text(D, "root/WatchRow/WatchCount"), "5");
  const int before = PlayerLocalData::ModifDiamond(0);
  videoOk = false;
  Click(D, "root/WatchBtn");
  Pass(1.3);
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), before);
  EXPECT_TRUE(Button(D, "root/WatchBtn")->interactable);
  videoOk = true;
  for (int i = 0; i < 5; ++i) {
    Click(D, "root/WatchBtn");
    Pass(1.3);
  }
  EXPECT_EQ(PlayerLocalData::ModifDiamond(0), before + 150);
  EXPECT_EQ(Text(D, "root/WatchRow/WatchCount"), "0");
  EXPECT_TRUE(Grey(Button(D, "root/WatchBtn")));
  EXPECT_EQ(PanelAds::requested().back(), "video_get_diamond_gemsPanel");
  const size_t asked = PanelAds::requested().size();
  Click(D, "root/WatchBtn");
  EXPECT_EQ(LastTip(), vireon::UiText::Get(PanelAds::kDailyLimit));
  EXPECT_EQ(PanelAds::requested().size(), asked);
  manager->HidePanel(D, false);
  clock.Set(kDay0 + 16 * 3600 * kSecond);  // the next midnight at UTC+8
  Show(D);
  EXPECT_EQ(Text(D, "root/WatchRow/WatchCount"), "5");
}

TEST_F(Energy, ClosingTheGemsOrLivesPanelBringsTheMenuBack) {
  eng::GameObject* go = w.world.CreateObject("Menu");
  auto* ear = go->AddComponent<MenuEar>();
  std::vector<std::string> heard;
  EventManager<MainSceneEvent, bool>::AddListener(
      MainSceneEvent::MainShow, ear, [&](eng::Component*, bool) { heard.push_back("MainShow"); });
  EventManager<MainSceneEvent, bool>::AddListener(
      MainSceneEvent::achieveHide, ear,
      [&](eng::Component*, bool) { heard.push_back("achieveHide"); });
  Show(UIType::DIAMONDPANEL);
  Click(UIType::DIAMONDPANEL, "root/CloseBtn");
  // Closing the gems panel sends both events, in this order. Closing the lives panel below sends
  // MainShow alone, even with the gems panel open.
  EXPECT_EQ(heard, (std::vector<std::string>{"MainShow", "achieveHide"}));
  heard.clear();
  Show(UIType::LIFEPANEL);
  Click(UIType::LIFEPANEL, "root/GemsBtn");
  EXPECT_TRUE(manager->IsActive(UIType::DIAMONDPANEL));
  Click(UIType::LIFEPANEL, "root/CloseBtn");
  EXPECT_EQ(heard, std::vector<std::string>{"MainShow"});
  EXPECT_FALSE(manager->IsActive(UIType::LIFEPANEL));
  // The gems panel's energy button swaps it for the energy panel.
  Click(UIType::DIAMONDPANEL, "root/EnergyBtn");
  EXPECT_TRUE(manager->IsActive(UIType::POWERPANEL));
  EXPECT_FALSE(manager->IsActive(UIType::DIAMONDPANEL));
}

TEST_F(Energy, TheBarOpensTheEnergyPanelOnlyOverTheMenu) {
  Bar();
  // The lives panel covers the menu, so a click on the bar must do nothing; once it is hidden, the
  // same click opens the energy panel.
  Show(UIType::LIFEPANEL);
  Click(UIType::USERDATAPANEL, "powerBar");
  EXPECT_FALSE(manager->IsActive(UIType::POWERPANEL));
  manager->HidePanel(UIType::LIFEPANEL, false);
  Click(UIType::USERDATAPANEL, "powerBar");
  EXPECT_TRUE(manager->IsActive(UIType::POWERPANEL));
}

}  // namespace
}  // namespace vireon
