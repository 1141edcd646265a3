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
    const DriverRun run = RunDriver(script, g.dir, g.flags);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto layouts = Dumps(run, "problems");
    ASSERT_EQ(layouts.size(), std::size(panels) + 1);
    EXPECT_EQ(layouts[0]["canvas"].get<std::vector<int>>(), shape.canvas);
    for (size_t i = 0; i < layouts.size(); ++i)
      EXPECT_EQ(Problems(layouts[i]), std::vector<std::string>{})
          << (i == 0 ? "MainPanel" : panels[i - 1]);
  }
}

// The check itself, on a small scene of known faults: a label too long for its card, two
// buttons over each other, a picture past the canvas edge; and a fitting label shrinks.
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
                                "offscreen UI/Off / ", "overlap UI/Card/A / UI/Card/B"}));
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
