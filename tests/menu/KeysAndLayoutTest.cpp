// The menus as a player without a pointer meets them, and the panels' layout in a phone's and a
// laptop's window shape, through the real game headless (no server: nothing here downloads).
#include <gtest/gtest.h>

#include <fstream>

#include "MenuRun.h"

using namespace menutest;

namespace {

const std::string kClosed = "http://127.0.0.1:1";  // nothing listens there

std::vector<std::string> Problems(const json& layout) {
  std::vector<std::string> out;
  for (const json& p : layout["problems"])
    out.push_back(p["kind"].get<std::string>() + " " + p["path"].get<std::string>() + " / " +
                  p["with"].get<std::string>());
  return out;
}

}  // namespace

// Every panel of the menu, opened over it, in portrait and in a 1280x800 landscape window:
// no text outside its card or cut short, no two controls over each other, nothing off the
// canvas, and the canvas a centred portrait box between pillars when the window is wide.
TEST(PanelLayout, EveryPanelFitsInBothWindowShapes) {
  const char* panels[] = {"SETPANEL",    "EXITPANEL",     "MOREGAMEPANEL", "NORICEPANEL",
                          "RATEPANEL",   "CHECKNETPANEL", "POWERPANEL",    "DIAMONDPANEL",
                          "LIFEPANEL",   "SIGNPANEL",     "DIALPANEL",     "SKINPANEL",
                          "ACHIECEPANEL"};
  struct Shape {
    int w, h;
    std::vector<int> canvas;
  } shapes[] = {{720, 1280, {0, 0, 720, 1280}}, {1280, 800, {415, 0, 450, 800}}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.w);
    Game g = MakeGame("layout-" + std::to_string(shape.w),
                      Returning({{"Power", 7}, {"Diamond", 120}, {"Heart", 3}}), kClosed);
    std::string script = BootToMenu() + "screen " + std::to_string(shape.w) + " " +
                         std::to_string(shape.h) + "\nframes 40\ndump layout\n";
    for (const char* p : panels)
      script += std::string("panel show ") + p + "\nframes 60\ndump layout\npanel hide " + p +
                "\nframes 5\n";
    // Every level's page, the longest titles last.
    for (int page = 1; page < 6; ++page)
      script += "click UIManager/MainPanel/MainNode/NextBtn\nframes 60\ndump layout\n";
    const DriverRun run = RunDriver(script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto layouts = Dumps(run, "problems");
    ASSERT_EQ(layouts.size(), std::size(panels) + 6);
    EXPECT_EQ(layouts[0]["canvas"].get<std::vector<int>>(), shape.canvas);
    for (size_t i = 0; i < layouts.size(); ++i)
      EXPECT_EQ(Problems(layouts[i]), std::vector<std::string>{})
          << (i == 0                   ? "MainPanel"
              : i <= std::size(panels) ? panels[i - 1]
                                       : "a level's page");
  }
}

// The check itself, on a small scene of known faults: a label too long for its card, one
// cut short, a label under a button, two buttons over each other, a picture past the canvas
// edge; and a label a little too long shrinks without a fault.
TEST(PanelLayout, TheCheckFindsEachKindOfFault) {
  const std::string dir = FreshDataDir("layout-faults");
  const std::string scene = dir + "/faults.json";
  auto rt = [](int x, int y, int w, int h) {
    return json{{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
  };
  auto label = [](const char* s, bool fit) {
    return json{{"type", "Text"}, {"text", s}, {"fontSize", 40}, {"wrap", false}, {"fit", fit}};
  };
  json card = {
      {"name", "Card"},
      {"components", {rt(0, 0, 400, 300), {{"type", "Image"}, {"color", {1, 1, 1, 1}}}}},
      {"children",
       {{{"name", "Long"},
         {"components", {rt(0, 100, 380, 60), label("A title far too long for this card", false)}}},
        {{"name", "Shrunk"},
         {"components", {rt(0, 40, 380, 60), label("A title a bit too long", true)}}},
        {{"name", "Cut"},
         {"components",
          {rt(0, -20, 380, 60), label("A title far far too long for a card like this", true)}}},
        {{"name", "Under"}, {"components", {rt(120, -100, 100, 40), label("Hi", false)}}},
        {{"name", "A"},
         {"components", {rt(-60, -100, 160, 80), {{"type", "Image"}}, {{"type", "Button"}}}}},
        {{"name", "B"},
         {"components", {rt(40, -100, 160, 80), {{"type", "Image"}}, {{"type", "Button"}}}}}}}};
  json off = {{"name", "Off"}, {"components", {rt(420, 0, 200, 100), {{"type", "Image"}}}}};
  json root = {
      {"name", "UI"},
      {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}, {"fitInside", true}}}},
      {"children", {card, off}}};
  std::ofstream(scene) << json{{"objects", {root}}}.dump();
  const DriverRun run = RunDriver("frames 2\ndump layout\n", dir, "--scene " + scene);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto layouts = Dumps(run, "problems");
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(
      Problems(layouts[0]),
      (std::vector<std::string>{"outside-card UI/Card/Long / UI/Card", "clipped UI/Card/Cut / ",
                                "offscreen UI/Off / ", "overlap UI/Card/A / UI/Card/B",
                                "overlap UI/Card/Under / UI/Card/B"}));
}

// Keys alone, then controller buttons alone: from the menu, Space (A) starts the focused
// level, Space (A) again starts the run from "Tap to start"; the developer's auto play
// finishes it; the result panel's first focus (Next) leaves it, and the arrows and the back
// key work the menu.
TEST(MenuKeys, AWholePathWithKeysAloneAndWithAControllerAlone) {
  struct Way {
    const char* name;
    const char* press;
    const char* back;
    const char* right;
  } ways[] = {{"keys", "key Space", "key Escape", "key Right"},
              {"enter", "key Enter", "key Escape", "key Right"},
              {"pad", "pad a", "pad b", "pad right"}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Game g = MakeGame(std::string("keys-") + w.name, Returning({{"Power", 5}, {"IsRate", true}}),
                      kClosed);
    const std::string press = std::string(w.press) + "\n";
    const std::string script =
        BootToMenu() + "net on\n" + press + "frames 120\ndump menu\nauto on\n" + press +
        "frames 10\ndump session\nbot wait 200\nawait panel SuccedPanel 30\n"
        "frames 400\ndump focus\n" +
        press + "frames 200\ndump panels\ndump menu\n" + w.right + "\nframes 2\ndump focus\n" +
        w.back + "\nframes 30\ndump panels\n" + w.back + "\nframes 30\ndump panels\n";
    const DriverRun run = RunDriver(script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto menus = Dumps(run, "panel");
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0]["panel"]["state"], "waiting");  // the level loaded, "Tap to start"
    const auto sessions = Dumps(run, "bundleLength");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_NE(sessions[0]["line"]["lineStatus"], "Idle");  // the run began
    const auto focus = Dumps(run, "focused");
    ASSERT_EQ(focus.size(), 2u);
    // The finished level's result: its first focus is Next.
    EXPECT_EQ(focus[0]["focused"], "UIManager/SuccedPanel/root/NextBtn");
    EXPECT_TRUE(focus[0]["ring"]);
    // Next went back to the menu on the next level.
    EXPECT_EQ(menus[1]["panel"]["state"], "menu");
    EXPECT_EQ(menus[1]["curLevelID"], 1);
    // From the main action the arrow moves the ring right, to the carousel's next arrow.
    EXPECT_EQ(focus[1]["focused"], "UIManager/MainPanel/MainNode/NextBtn");
    const auto panels = Dumps(run, "curType");
    ASSERT_EQ(panels.size(), 3u);
    auto active = [](const json& d, const std::string& type) {
      for (const json& p : d["panels"])
        if (p["type"] == type) return p["active"].get<bool>();
      return false;
    };
    EXPECT_TRUE(active(panels[1], "ExitPanel"));   // back on the menu asks before quitting
    EXPECT_FALSE(active(panels[2], "ExitPanel"));  // and back again stays
    EXPECT_TRUE(active(panels[2], "MainPanel"));
  }
}

// Without energy Space on Start is refused with its tip, and nothing loads.
TEST(MenuKeys, SpaceWithoutEnergySaysWhy) {
  // A running clock: a stopped one below the cap would refill at once.
  Game g =
      MakeGame("keys-noenergy", Returning({{"Power", 0}, {"ReducePowerTime", NowMs()}}), kClosed);
  const DriverRun run =
      RunDriver(BootToMenu() + "key Space\nframes 30\ndump menu\n", g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto menus = Dumps(run, "panel");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]["tip"], "Lack of cube");
  EXPECT_EQ(menus[0]["panel"]["state"], "menu");
}

// The mouse wheel over the achievements' ladder scrolls it; over nothing it does nothing.
TEST(MenuKeys, TheWheelScrollsTheLadder) {
  Game g = MakeGame("wheel", Returning(), kClosed);
  const std::string path = "UIManager/AchievePanel/root/RewardScroll/RewardContent";
  const DriverRun run =
      RunDriver(BootToMenu() + "panel show ACHIECEPANEL\nframes 60\ndump object " + path +
                    "\nwheel -3 360 900\nframes 2\n"
                    "dump object " +
                    path + "\n",
                g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto objects = Dumps(run, "components");
  ASSERT_EQ(objects.size(), 2u);
  const double before = objects[0]["localPosition"][1].get<double>();
  const double after = objects[1]["localPosition"][1].get<double>();
  EXPECT_NE(before, after);
}

// A run held three ways, each resumed another way: Escape then Space on the focused Resume,
// the controller's B twice, a press on the corner pause button then Enter. The held line
// keeps its place, the count-in shows 3 and only counts down, the run then goes on where it
// stopped without a turn.
TEST(RunPause, HeldByKeysControllerOrButtonAndCountedBackIn) {
  struct Way {
    const char* name;
    const char* pause;
    const char* resume;
  } ways[] = {{"keys", "key Escape", "key Space"},
              {"pad", "pad b", "pad b"},
              {"button", "drag 70 70 70 70 0.02", "key Enter"}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    std::string script = std::string("start\nwait 1\n") + w.pause + "\nframes 30\ndump window\n" +
                         "dump session\n" + w.resume + "\nframes 3\n";
    // Half-second steps in frames: game time stands still while the run is held.
    for (int i = 0; i < 9; ++i) script += "dump window\ndump session\nframes 30\n";
    const DriverRun run =
        RunDriver(script, FreshDataDir(std::string("pause-") + w.name), "--level Minuet");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto windows = Dumps(run, "countIn");
    const auto sessions = Dumps(run, "bundleLength");
    ASSERT_EQ(windows.size(), 10u);
    ASSERT_EQ(sessions.size(), 10u);
    EXPECT_TRUE(windows[0]["paused"].get<bool>());
    EXPECT_TRUE(windows[0]["waitingForTap"].get<bool>());  // the pause panel is up
    EXPECT_EQ(windows[1]["countIn"], 3);
    const json held = sessions[0]["line"]["position"];
    int last = 3;
    size_t resumedAt = 0;
    for (size_t i = 1; i < windows.size(); ++i) {
      const int count = windows[i]["countIn"].get<int>();
      if (windows[i]["paused"].get<bool>()) {
        EXPECT_LE(count, last) << i;
        last = count;
        EXPECT_EQ(sessions[i]["line"]["position"], held) << "held through the count-in " << i;
      } else if (!resumedAt) {
        resumedAt = i;
      }
    }
    EXPECT_EQ(last, 1) << "the count reached 1";
    ASSERT_GT(resumedAt, 0u) << "the run went on";
    EXPECT_EQ(sessions[resumedAt]["line"]["mainObjects"]["Forward"],
              sessions[0]["line"]["mainObjects"]["Forward"])
        << "no turn from the pause or the resume";
    EXPECT_NE(sessions[resumedAt]["line"]["position"], held);
  }
}

// From a held run, keys alone: Restart spends an energy point and waits at "Tap to start";
// Home goes back to the menu.
TEST(RunPause, RestartAndHomeFromThePausePanel) {
  Game g = MakeGame("pause-menu", Returning({{"Power", 5}, {"ReducePowerTime", NowMs()}}), kClosed);
  const std::string run1 = "key Space\nframes 120\nkey Space\nwait 1\nkey Escape\nframes 30\n";
  const DriverRun run =
      RunDriver(BootToMenu() + run1 +
                    "key Down\nframes 2\ndump focus\nkey Space\nframes 120\n"
                    "dump menu\ndump prefs\nkey Space\nwait 1\nkey Escape\n"
                    "frames 30\nkey Down\nkey Down\nframes 2\nkey Down\nframes 2\n"
                    "dump focus\nkey Space\nframes 120\ndump menu\ndump window\n",
                g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto focus = Dumps(run, "focused");
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0]["focused"], "UIManager/PausePanel/Menu/root/RestartBtn");
  EXPECT_EQ(focus[1]["focused"], "UIManager/PausePanel/Menu/root/HomeBtn");
  const auto menus = Dumps(run, "panel");
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0]["panel"]["state"], "waiting");
  EXPECT_EQ(menus[1]["panel"]["state"], "menu");
  EXPECT_TRUE(menus[1]["panel"]["active"].get<bool>());
  const auto prefs = Dumps(run, "Vireon2_0530");
  ASSERT_EQ(prefs.size(), 1u);
  EXPECT_EQ(json::parse(prefs[0]["Vireon2_0530"].get<std::string>())["Power"], 3);
  const auto windows = Dumps(run, "countIn");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FALSE(windows[0]["paused"].get<bool>());
}

// The skins: the three special skins nothing gives are listed once owned only; the previewed
// skin is marked in the list; the preview camera draws into the window alone.
TEST(SkinLook, UngivenSkinsHiddenThePreviewMarkedAndKeptInItsWindow) {
  const std::string content = "UIManager/SkinPanel/root/pages/specialScroll/content/";
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned);
    Game g = MakeGame(std::string("skins-") + (owned ? "owned" : "new"),
                      Returning({{"OwnSkins", owned ? json{0, 13} : json{0}}}), kClosed);
    const DriverRun run = RunDriver(
        BootToMenu() + "click UIManager/MainPanel/SkinBtn\nframes 60\n" + "dump object " + content +
            "skinFrame14\ndump object " + content + "skinFrame15\n" +
            "click UIManager/SkinPanel/root/pages/normalScroll/content/skinFrame3\nframes 5\n" +
            "dump object "
            "UIManager/SkinPanel/root/pages/normalScroll/content/skinFrame3/highlight\n" +
            "dump object "
            "UIManager/SkinPanel/root/pages/normalScroll/content/skinFrame1/highlight\n" +
            "dump object SkinPreview/PreviewCamera\n",
        g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto objects = Dumps(run, "activeSelf");
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0]["activeSelf"], owned) << "Rabbit";
    EXPECT_FALSE(objects[1]["activeSelf"].get<bool>()) << "Rocket";
    EXPECT_TRUE(objects[2]["activeSelf"].get<bool>()) << "Brush, previewed";
    EXPECT_FALSE(objects[3]["activeSelf"].get<bool>()) << "Common, in use";
    json rect;
    for (const json& c : objects[4]["components"])
      if (c["type"] == "Camera") rect = c["rect"];
    ASSERT_TRUE(rect.is_array()) << objects[4].dump();
    // The window (660 x 400 at the top of a 720 x 1280 screen), not the whole screen.
    EXPECT_NEAR(rect[2].get<double>(), 660.0 / 720, 0.01);
    EXPECT_NEAR(rect[3].get<double>(), 400.0 / 1280, 0.01);
    EXPECT_GT(rect[1].get<double>(), 0.5);
  }
}

// The exit panel's card ends under what it shows: taller with each listed app, never the
// template's empty card, its buttons inside it.
TEST(ExitLook, TheCardFitsWhatItShows) {
  struct Case {
    const char* name;
    bool rated;
    int apps;
  } cases[] = {{"none", false, 0}, {"one", false, 1}, {"rated-three", true, 3}};
  std::vector<double> heights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g = MakeGame(std::string("exit-") + c.name, Returning({{"IsRate", c.rated}}), kClosed);
    std::string script = BootToMenu();
    for (int i = 0; i < c.apps; ++i)
      script += "promo add App" + std::to_string(i) + " com.example.app" + std::to_string(i) +
                " \"An app of ours\"\n";
    script += "key Escape\nframes 60\ndump object UIManager/ExitPanel/root\ndump layout\n";
    const DriverRun run = RunDriver(script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto cards = Dumps(run, "activeSelf");
    const auto layouts = Dumps(run, "problems");
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(Problems(layouts[0]), std::vector<std::string>{});
    for (const json& comp : cards[0]["components"])
      if (comp["type"] == "RectTransform") heights.push_back(comp["sizeDelta"][1].get<double>());
  }
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
  EXPECT_LT(heights[2], 1040);  // three banners still fit a shorter card than the template's
}

// The interstitial asked as the result panel opens covers it for a while: the bonus cards wait
// off the card until it has gone, then slide in where the player sees them.
TEST(ResultLook, TheBonusCardsWaitForTheInterstitialToLeave) {
  Game g = MakeGame("result-ad", Returning({{"IsProtocol", true}, {"Diamond", 40}}), kClosed);
  const std::string card = "dump object UIManager/SuccedPanel/root/Draw1\n";
  const DriverRun run =
      RunDriver("net on\nresult 100 3 5\nframes 60\ndump ads\n" + card + "frames 300\ndump ads\n" +
                    card + "ad skip\nframes 60\ndump ads\n" + card,
                g.dir, g.flags + " --level Minuet");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto ads = Dumps(run, "house");
  const auto cards = Dumps(run, "components");
  ASSERT_EQ(ads.size(), 3u);
  ASSERT_EQ(cards.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_TRUE(ads[i]["house"]["player"]["showing"]) << i;
    EXPECT_GT(cards[i]["localPosition"][0].get<double>(), 100) << "still off the card " << i;
  }
  EXPECT_FALSE(ads[2]["house"]["player"]["showing"]);
  EXPECT_EQ(cards[2]["localPosition"][0].get<double>(), 0) << "slid in after the ad";
}

// A gem video that never appears and one closed early give nothing, and each says which.
TEST(RefusalTips, AVideoThatNeverAppearedAndOneClosedEarlySayWhich) {
  Game g = MakeGame("video-tips", Returning(), kClosed);
  const std::string watch = "click UIManager/DiamondPanel/root/WatchBtn\nframes 30\ndump tip\n";
  const DriverRun run = RunDriver(BootToMenu() +
                                      "net on\npanel show DIAMONDPANEL\nframes 60\n"
                                      "ad rewarded fail\n" +
                                      watch + "frames 200\nad rewarded skip\n" + watch,
                                  g.dir, g.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto tips = Dumps(run, "tip");
  ASSERT_EQ(tips.size(), 2u);
  EXPECT_EQ(tips[0]["tip"], "No video to show right now: try again later");
  EXPECT_EQ(tips[1]["tip"], "No reward: the video did not play to the end");
}

// Every panel of the menu closes with keys alone and with the controller alone: the back key
// where its rules serve the panel, else the panel's main action (accept, claim, OK, close),
// which the first press focuses and presses (the sign-in panel closes once its prize has flown).
TEST(MenuKeys, EveryPanelClosesByKeysAloneAndByTheControllerAlone) {
  struct Panel {
    const char* id;
    const char* type;
    bool back;  // the back key closes it
  } panels[] = {{"SETPANEL", "SetPanel", true},           {"EXITPANEL", "ExitPanel", true},
                {"MOREGAMEPANEL", "MoreGamePanel", true}, {"NORICEPANEL", "NoticePanel", false},
                {"RATEPANEL", "RatePanel", false},        {"CHECKNETPANEL", "CheckNetPanel", false},
                {"POWERPANEL", "PowerPanel", true},       {"DIAMONDPANEL", "DiamondPanel", true},
                {"LIFEPANEL", "LifePanel", true},         {"SIGNPANEL", "SignPanel", false},
                {"DIALPANEL", "DialPanel", true},         {"SKINPANEL", "SkinPanel", true},
                {"ACHIECEPANEL", "AchievePanel", true}};
  struct Way {
    const char* name;
    const char* back;
    const char* press;
  } ways[] = {{"keys", "key Escape", "key Enter"}, {"pad", "pad b", "pad a"}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Game g = MakeGame(std::string("close-") + w.name, Returning({{"IsProtocol", true}}), kClosed);
    std::string script = BootToMenu() + "net on\n";
    for (const Panel& p : panels)
      script += std::string("panel show ") + p.id + "\nframes 200\n" + (p.back ? w.back : w.press) +
                "\nframes 400\ndump panels\npanel hide " + p.id + "\nframes 5\n";
    const DriverRun run = RunDriver(script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto dumps = Dumps(run, "curType");
    ASSERT_EQ(dumps.size(), std::size(panels));
    for (size_t i = 0; i < dumps.size(); ++i)
      for (const json& p : dumps[i]["panels"])
        if (p["type"] == panels[i].type) EXPECT_FALSE(p["active"].get<bool>()) << panels[i].type;
  }
}
