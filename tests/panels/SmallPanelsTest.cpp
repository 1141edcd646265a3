// Settings, rating, exit, notice, more-games and network panels from their shipped templates,
// pressed through their own buttons.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/platform/SystemLinks.h"
#include "engine/time/Clock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/panels/NoticePanel.h"
#include "game/panels/PromotedGames.h"
#include "game/panels/RegisterPanelComponents.h"
#include "game/panels/SetPanel.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {
namespace {

// Opened matches this as a prefix, while the settings test compares it as the whole address.
const std::string kGameStore = "market://details?id=quenlor.line";

// Opens one small panel at a time in a UI test world and presses controls by their path inside
// that panel. Each click is followed by a frame, after which a test reads the player record, the
// list of links asked for and the visible state of the panel. Links are collected by
// eng::SystemLinks, so the checks can look at the addresses. The clock, promoted games and link
// list are global and are reset around each test.
struct SmallPanels : ::testing::Test {
  SmallPanels() {
    // The members are already built when this body runs, so the test world exists before the
    // manager is fetched and the clock's address is valid. The panel components are registered
    // before any panel is opened.
    RegisterPanelComponents();
    eng::WallClock::SetCurrent(&clock);
    eng::SystemLinks::ClearOpened();
    PromotedGames::SetSource(nullptr);
    manager = UIManager::Instance();
  }
  ~SmallPanels() override {
    // These globals outlive the test. The clock is a member about to be destroyed, and an ad
    // starter may hold a reference to a test's local variable, so neither may stay installed.
    PromotedGames::SetSource(nullptr);
    NoticePanel::SetAdStarter(nullptr);
    eng::WallClock::SetCurrent(nullptr);
  }
  UIBase* Open(UIType t) {
    UIBase* p = manager->ShowPanel(t, false, UIType::MAINPANEL);
    // The method returns a value, so it cannot use ASSERT, which needs a void function; a missing
    // panel is reported and null is returned.
    EXPECT_NE(p, nullptr) << UInames[int(t)];
    w.Frame();
    return p;
  }
  eng::GameObject* At(UIType t, const std::string& path) {
    // The path starts at the panel's own transform. The panel may be hidden, as when the stars are
    // read after the rating panel has closed, but it must have been opened once.
    eng::Transform* found = manager->GetUiBase(t)->transform().Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found ? &found->gameObject() : nullptr;
  }
  /// Presses a button of a panel as the pointer would; fails the test when it cannot.
  void Click(UIType t, const std::string& path) {
    eng::GameObject* go = At(t, path);
    ASSERT_NE(go, nullptr);
    // Layout comes first so that the click meets the controls where they stand now, after anything
    // shown or hidden since the last frame.
    w.ui.Layout(w.world);
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    ASSERT_TRUE(w.ui.Click(*go, error)) << path << ": " << error;
    w.Frame();
  }
  bool Shown(UIType t, const std::string& path) {
    eng::GameObject* go = At(t, path);
    // Uses the state in the hierarchy, so a control counts as hidden when any parent is hidden,
    // even if it is active itself.
    return go && go->activeInHierarchy();
  }
  std::string TextAt(UIType t, const std::string& path) {
    eng::GameObject* go = At(t, path);
    return go ? go->GetComponent<eng::Text>()->text : "";
  }
  static void Promote(int count) {
    std::vector<PromotedGames::Game> games;
    for (int i = 0; i < count; ++i)
      games.push_back({"Game " + std::to_string(i), "com.example.game" + std::to_string(i),
                       "About game " + std::to_string(i)});
    // The list is captured by value, because the source is called long after this function has
    // returned.
    PromotedGames::SetSource([games] { return games; });
  }
  bool Opened(const std::string& url) {
    for (const auto& u : eng::SystemLinks::Opened())
      if (u.rfind(url, 0) == 0) return true;
    return false;
  }

  testing::UiTestWorld w;
  eng::ManualWallClock clock{1'800'000'000'000};
  UIManager* manager = nullptr;
};

// Rating ---------------------------------------------------------------------------------------

struct StarCase {
  int stars;
  // Whether the store page is expected to open for this number of stars.
  bool store;
};
class RatingStars : public SmallPanels, public ::testing::WithParamInterface<StarCase> {};

TEST_P(RatingStars, AnyStarRecordsTheRatingAndOnlyFiveOpenTheStore) {
  const StarCase c = GetParam();
  Open(UIType::RATEPANEL);
  // Stars are numbered from 1 in the template, so c.stars names the item directly.
  Click(UIType::RATEPANEL, "root/Stars/star" + std::to_string(c.stars));
  EXPECT_TRUE(PlayerLocalData::Record().IsRate);
  EXPECT_EQ(Opened(kGameStore), c.store) << c.stars << " stars";
  EXPECT_FALSE(manager->IsActive(UIType::RATEPANEL));
  // Read after the panel has closed, so the chosen stars must not be reset on closing. With 4
  // pressed, star1 to star4 are full and star5 is empty.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(At(UIType::RATEPANEL, "root/Stars/star" + std::to_string(i))
                  ->GetComponent<eng::Image>()
                  ->sprite,
              i <= c.stars ? "UI/star_full" : "UI/star_null");
}
INSTANTIATE_TEST_SUITE_P(Stars, RatingStars,
                         ::testing::Values(StarCase{1, false}, StarCase{4, false},
                                           StarCase{5, true}));

TEST_F(SmallPanels, TheRatingCloseButtonAppearsAfterThreeSecondsAndPostpones) {
  Open(UIType::RATEPANEL);
  EXPECT_FALSE(Shown(UIType::RATEPANEL, "root/CloseBtn"));
  // 2.9 s and then 3.05 s lie on either side of the three-second wait, so showing the button early
  // or late both fail.
  w.Run(2.9f);
  EXPECT_FALSE(Shown(UIType::RATEPANEL, "root/CloseBtn"));
  w.Run(0.15f);
  ASSERT_TRUE(Shown(UIType::RATEPANEL, "root/CloseBtn"));
  Click(UIType::RATEPANEL, "root/CloseBtn");
  // Closing saves the time of the refusal but not a rating, so the player can still be asked
  // later.
  EXPECT_EQ(PlayerLocalData::Record().LastRateTime, clock.NowMs());
  EXPECT_FALSE(PlayerLocalData::Record().IsRate);
  EXPECT_TRUE(eng::SystemLinks::Opened().empty());
  EXPECT_FALSE(manager->IsActive(UIType::RATEPANEL));
  // Opened again, the close control waits again.
  Open(UIType::RATEPANEL);
  EXPECT_FALSE(Shown(UIType::RATEPANEL, "root/CloseBtn"));
}

// Exit -----------------------------------------------------------------------------------------

struct ExitCase {
  bool rated;
  int games;
  // Expected visibility of banner0, banner1 and banner2, in that order.
  std::array<bool, 3> banners;
};
class ExitBanners : public SmallPanels, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitBanners, StarsBeforeRatingThenOneBannerPerPromotedApp) {
  const ExitCase c = GetParam();
  // Rated before the panel opens, because the panel chooses between stars and banners when it is
  // shown.
  if (c.rated) PlayerLocalData::ModifIsRate(true);
  Promote(c.games);
  Open(UIType::EXITPANEL);
  EXPECT_EQ(Shown(UIType::EXITPANEL, "root/StarGroup"), !c.rated);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Shown(UIType::EXITPANEL, "root/banner" + std::to_string(i)), c.banners[i])
        << "banner " << i << ", rated " << c.rated << ", " << c.games << " games";
  // Banners are filled from the front of the promoted list, so the first title is that of game 0.
  if (c.games > 0) EXPECT_EQ(TextAt(UIType::EXITPANEL, "root/banner0/title"), "Game 0");
}
INSTANTIATE_TEST_SUITE_P(Banners, ExitBanners,
                         ::testing::Values(ExitCase{false, 2, {true, false, false}},
                                           ExitCase{true, 2, {true, true, false}},
                                           ExitCase{true, 3, {true, true, true}},
                                           ExitCase{true, 5, {true, true, true}},
                                           ExitCase{false, 0, {false, false, false}},
                                           ExitCase{true, 0, {false, false, false}}));

TEST_F(SmallPanels, ExitStarsRateAndCloseTheBannerOpensItsAppAndQuitEndsTheGame) {
  Promote(1);
  Open(UIType::EXITPANEL);
  Click(UIType::EXITPANEL, "root/StarGroup/Stars/star5");
  EXPECT_TRUE(PlayerLocalData::Record().IsRate);
  EXPECT_TRUE(Opened(kGameStore));
  EXPECT_FALSE(manager->IsActive(UIType::EXITPANEL));
  Open(UIType::EXITPANEL);
  // The rating saved by the first visit takes the star group away on the next one.
  EXPECT_FALSE(Shown(UIType::EXITPANEL, "root/StarGroup"));
  Click(UIType::EXITPANEL, "root/banner0/touchArea");
  EXPECT_TRUE(Opened("market://details?id=com.example.game0"));
  Click(UIType::EXITPANEL, "root/CloseBtn");
  EXPECT_FALSE(manager->IsActive(UIType::EXITPANEL));
  EXPECT_FALSE(eng::Input::Main().quitRequested());
}

// Settings -------------------------------------------------------------------------------------

TEST_F(SmallPanels, MusicAndSoundSwitchesAreSavedAndHeardAtOnce) {
  AudioManager& audio = *AudioManager::Instance();
  // The audio manager is one shared instance, so both switches are put on here rather than
  // trusting what an earlier test left.
  audio.turnBGM = audio.turnSound = true;
  AudioManager::SetMusicSettingReader([] { return PlayerLocalData::GetOpenBGM(); });
  // A song is loaded before the panel opens, so the mute state can be followed through every
  // press.
  audio.LoadMusicNow(nullptr, true);
  Open(UIType::SETPANEL);
  EXPECT_EQ(TextAt(UIType::SETPANEL, "root/MusicBtn/BgmStatus"), "ON");
  EXPECT_FALSE(audio.BGM->mute());

  struct Step {
    const char* button;
    bool music, sound;
  };
  // Each step flips one switch and must leave the other alone. The four steps visit off/on,
  // off/off, on/off and on/on for music/sound, ending where they began.
  for (Step s : {Step{"MusicBtn", false, true}, Step{"SoundBtn", false, false},
                 Step{"MusicBtn", true, false}, Step{"SoundBtn", true, true}}) {
    SCOPED_TRACE(s.button);
    Click(UIType::SETPANEL, std::string("root/") + s.button);
    EXPECT_EQ(PlayerLocalData::Record().OpenBGM, s.music);
    EXPECT_EQ(PlayerLocalData::Record().OpenSound, s.sound);
    EXPECT_EQ(audio.turnBGM, s.music);
    EXPECT_EQ(audio.turnSound, s.sound);
    // The song already loaded has to follow the switch; changing only the saved setting would show
    // at the next load.
    EXPECT_EQ(audio.BGM->mute(), !s.music) << "the loaded song is heard at once";
    EXPECT_EQ(TextAt(UIType::SETPANEL, "root/MusicBtn/BgmStatus"), s.music ? "ON" : "OFF");
    EXPECT_EQ(Shown(UIType::SETPANEL, "root/MusicBtn/BgmStatus/off"), !s.music);
    EXPECT_EQ(TextAt(UIType::SETPANEL, "root/SoundBtn/SoundStatus"), s.sound ? "ON" : "OFF");
    EXPECT_EQ(Shown(UIType::SETPANEL, "root/SoundBtn/BgmIcon/on"), s.sound);
    EXPECT_EQ(Shown(UIType::SETPANEL, "root/SoundBtn/BgmIcon/off"), !s.sound);
  }
  // A song loaded while music is off plays unheard (it still keeps the run's time).
  Click(UIType::SETPANEL, "root/MusicBtn");
  // This load happens with music off, so the mute has to be applied on loading too, not just when
  // the switch is pressed.
  audio.LoadMusicNow(nullptr, true);
  EXPECT_TRUE(audio.BGM->mute());
  // The reader is global and would otherwise stay in use after this test.
  AudioManager::SetMusicSettingReader(nullptr);
}

TEST_F(SmallPanels, BackOnTheMoreGamesPageReturnsToSettingsThenCloses) {
  Promote(2);
  int mainShow = 0;
  // The manager serves as the listener's key. The callback refers to the local mainShow, so it has
  // to be removed before the test ends.
  EventManager<MainSceneEvent, bool>::AddListener(MainSceneEvent::MainShow, manager,
                                                  [&](eng::Component*, bool) { ++mainShow; });
  Open(UIType::SETPANEL);
  Click(UIType::SETPANEL, "root/MoreBtn");
  EXPECT_FALSE(Shown(UIType::SETPANEL, "root"));
  EXPECT_TRUE(Shown(UIType::SETPANEL, "moreNode"));
  EXPECT_TRUE(Shown(UIType::SETPANEL, "moreNode/List/appItem"));
  auto entries = At(UIType::SETPANEL, "moreNode/List")->transform().children();
  // The template's own item counts as the first of four entries. With two games promoted, entries
  // 0 and 1 are shown and the others are kept but hidden.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[1]->gameObject().activeSelf());
  EXPECT_FALSE(entries[2]->gameObject().activeSelf());
  EXPECT_FALSE(entries[3]->gameObject().activeSelf());
  // The back key, the page's close control: each goes back to the settings page first.
  for (const char* how : {"back key", "close"}) {
    SCOPED_TRACE(how);
    // The back-key pass uses the page opened above; the second pass has to open it again because
    // the first one left it.
    if (std::string(how) == "close") {
      Click(UIType::SETPANEL, "root/MoreBtn");
      Click(UIType::SETPANEL, "moreNode/CloseBtn");
    } else {
      manager->OnBackKey();
      w.Frame();
    }
    EXPECT_TRUE(manager->IsActive(UIType::SETPANEL));
    EXPECT_TRUE(Shown(UIType::SETPANEL, "root"));
    EXPECT_FALSE(Shown(UIType::SETPANEL, "moreNode"));
    // Returning from the inner page is not closing the panel, so the main scene must not be told
    // to show itself yet.
    EXPECT_EQ(mainShow, 0);
  }
  // On the settings page itself, the back key closes the panel, and the event fires exactly once.
  manager->OnBackKey();
  EXPECT_FALSE(manager->IsActive(UIType::SETPANEL));
  EXPECT_EQ(mainShow, 1);
  EventManager<MainSceneEvent, bool>::RemoveListener(manager);
}

TEST_F(SmallPanels, SettingsLinksOpenTheStoreTheDocumentsAndAPromotedApp) {
  Promote(1);
  SetPanel::SetCalibrationOpener({});  // the game installs the calibration screen's; none here
  Open(UIType::SETPANEL);
  EXPECT_FALSE(Shown(UIType::SETPANEL, "root/CalibrateBtn")) << "nothing to calibrate with yet";
  // The order of these presses matters: the opened addresses are compared below as one ordered
  // list.
  Click(UIType::SETPANEL, "root/RateBtn");
  Click(UIType::SETPANEL, "root/TermsBtn");
  Click(UIType::SETPANEL, "root/PrivacyBtn");
  Click(UIType::SETPANEL, "root/MoreBtn");
  Click(UIType::SETPANEL, "moreNode/List/appItem");
  // The host is read from the game's configuration, so the check covers the document paths without
  // fixing the host.
  const std::string host = GameConfig::hosts().documentHost;
  EXPECT_EQ(eng::SystemLinks::Opened(),
            (std::vector<std::string>{kGameStore, host + "/protocol/tos.txt",
                                      host + "/protocol/privacy.txt",
                                      "market://details?id=com.example.game0"}));
  EXPECT_FALSE(PlayerLocalData::Record().IsRate) << "the store link is not a rating";

  int calibrations = 0;
  SetPanel::SetCalibrationOpener([&] { ++calibrations; });
  // The panel is hidden and shown again before the calibration button is pressed, since the button
  // was hidden at the first opening, when no opener was installed.
  manager->HidePanel(UIType::SETPANEL, false);
  Open(UIType::SETPANEL);
  Click(UIType::SETPANEL, "root/CalibrateBtn");
  EXPECT_EQ(calibrations, 1);
  // The opener refers to the local counter, so it is removed before the counter goes out of scope.
  SetPanel::SetCalibrationOpener(nullptr);
}

// Notice, more games, network --------------------------------------------------------------------

TEST_F(SmallPanels, AcceptingTheNoticeRecordsConsentAndStartsTheAds) {
  int adStarts = 0;
  // Counts the starts, so that starting the ads twice would fail as well as not starting them.
  NoticePanel::SetAdStarter([&] { ++adStarts; });
  Open(UIType::NORICEPANEL);
  manager->OnBackKey();  // the notice cannot be skipped with the back key
  EXPECT_TRUE(manager->IsActive(UIType::NORICEPANEL));
  Click(UIType::NORICEPANEL, "root/TermsBtn");
  Click(UIType::NORICEPANEL, "root/PrivacyBtn");
  EXPECT_EQ(eng::SystemLinks::Opened().size(), 2u);
  // Opening both documents is not consent; only the accept button may set the record.
  EXPECT_FALSE(PlayerLocalData::Record().IsProtocolNew);
  Click(UIType::NORICEPANEL, "root/AcceptBtn");
  EXPECT_TRUE(PlayerLocalData::Record().IsProtocolNew);
  EXPECT_EQ(adStarts, 1);
  EXPECT_FALSE(manager->IsActive(UIType::NORICEPANEL));
  EXPECT_TRUE(PlayerLocalData::Record().newPlayer) << "accepting is not playing";
}

TEST_F(SmallPanels, MoreGamesShowsOneEntryPerPromotedAppAndClosesOnBack) {
  // The same panel is opened with no, two and four games in turn, so its entries must be refreshed
  // at each opening and not built just once.
  for (int games : {0, 2, 4}) {
    SCOPED_TRACE(games);
    Promote(games);
    Open(UIType::MOREGAMEPANEL);
    auto entries = At(UIType::MOREGAMEPANEL, "root/grid")->transform().children();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
      EXPECT_EQ(entries[i]->gameObject().activeSelf(), i < games) << i;
    // The empty message and the entries exclude each other: it is shown only when there is nothing
    // to list.
    EXPECT_EQ(Shown(UIType::MOREGAMEPANEL, "root/Empty"), games == 0);
    manager->OnBackKey();
    EXPECT_FALSE(manager->IsActive(UIType::MOREGAMEPANEL));
  }
  // The source still holds the four games of the last pass, so the first item belongs to game 0.
  Open(UIType::MOREGAMEPANEL);
  Click(UIType::MOREGAMEPANEL, "root/grid/item");
  EXPECT_TRUE(Opened("market://details?id=com.example.game0"));
  Click(UIType::MOREGAMEPANEL, "root/CloseBtn");
  EXPECT_FALSE(manager->IsActive(UIType::MOREGAMEPANEL));
}

TEST_F(SmallPanels, OkClosesTheNetworkPanel) {
  Open(UIType::CHECKNETPANEL);
  EXPECT_TRUE(Shown(UIType::CHECKNETPANEL, "root/btnOk"));
  EXPECT_FALSE(Shown(UIType::CHECKNETPANEL, "root/loadingIcon"));
  Click(UIType::CHECKNETPANEL, "root/btnOk");
  // Half a second lets the panel finish closing before its state is read.
  w.Run(0.5f);
  EXPECT_FALSE(manager->IsActive(UIType::CHECKNETPANEL));
  Open(UIType::CHECKNETPANEL);  // opened again later: OK is there again
  EXPECT_TRUE(Shown(UIType::CHECKNETPANEL, "root/btnOk"));
}

TEST_F(SmallPanels, StoreLinksRefuseWhatIsNotAnAppIdentifier) {
  // The & and = would add a parameter of their own to the store address, so the identifier is
  // refused instead of being passed on.
  EXPECT_FALSE(eng::SystemLinks::OpenStorePage("com.x&y=1", "com.android.vending"));
  // A file address is not a link this opener accepts.
  EXPECT_FALSE(eng::SystemLinks::OpenURL("file:///etc/passwd"));
  // Refusing means more than returning false: neither call may leave an entry in the opened list.
  EXPECT_TRUE(eng::SystemLinks::Opened().empty());
  // This only translates the text: a market address becomes the store's web page with the same id,
  // for systems without a store app.
  EXPECT_EQ(eng::SystemLinks::DesktopAddress("market://details?id=a.b"),
            "https://play.google.com/store/apps/details?id=a.b");
}

}  // namespace
}  // namespace vireon
