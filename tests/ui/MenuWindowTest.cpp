// The main menu in the window build (no --headless) on the offscreen video driver, driven as a
// person would with the mouse: a flick turns the carousel to the next page and the backdrop
// follows; a short slow drag springs back. Skipped without GL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct WindowRun {
  int exitCode = -1;
  std::vector<json> dumps;
  std::string errors;
};

WindowRun RunMenuPreview(const fs::path& dir, const std::string& script,
                         const std::string& flags = "",
                         const std::string& display = "SDL_VIDEODRIVER=offscreen") {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path scriptFile = dir / "script.txt", outFile = dir / "stdout.txt",
                 errFile = dir / "stderr.txt";
  std::ofstream(scriptFile) << "boot fill 0\nawait panel MainPanel 20\n" << script;
  // A returning player who signed in today: the boot ends on the main panel. Nothing listens
  // on port 1, so the boot's version check fails at once.
  const fs::path seed = dir / "seed.json", config = dir / "config.json";
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::ofstream(seed)
      << json({{"Vireon2_0530", json({{"newPlayer", false}, {"SignRate", {now}}}).dump()}}).dump();
  std::ofstream(config)
      << R"({"contentServer": "http://127.0.0.1:1/", "documentHost": "http://127.0.0.1:1"})";
  const std::string cmd = display + " SDL_AUDIODRIVER=dummy '" + std::string(VIREON_BINARY_DIR) +
                          "/apps/vireon/vireon' " + flags + " --seed-prefs '" + seed.string() +
                          "' --config '" + config.string() + "' --data-dir '" +
                          (dir / "data").string() + "' --script '" + scriptFile.string() + "' >'" +
                          outFile.string() + "' 2>'" + errFile.string() + "'";
  WindowRun run;
  const int status = std::system(cmd.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream out(outFile);
  for (std::string line; std::getline(out, line);)
    if (!line.empty() && line[0] == '{') run.dumps.push_back(json::parse(line, nullptr, false));
  std::ifstream err(errFile);
  std::ostringstream text;
  text << err.rdbuf();
  run.errors = text.str();
  return run;
}

int NowItemID(const json& carousel) {
  for (const json& c : carousel["components"])
    if (c.value("type", "") == "FScrollPage") return c.value("NowItemID", -1);
  return -1;
}

float AnchoredX(const json& page) {
  for (const json& c : page["components"])
    if (c.value("type", "") == "RectTransform") return c["anchoredPosition"][0].get<float>();
  return 1e9f;
}

// The colour at the left edge, half way down: only the backdrop is drawn there.
SDL_Color EdgeColour(const std::string& png) {
  SDL_Color out{0, 0, 0, 0};
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return out;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + (rgba->h / 2) * rgba->pitch + 8;
  out = {p[0], p[1], p[2], 255};
  SDL_FreeSurface(rgba);
  return out;
}

TEST(MenuWindow, AMouseFlickTurnsThePageAndASlowNudgeSpringsBack) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / "ui-menu-preview";
  const std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
  const std::string carousel = "dump object UIManager/MainPanel/MainNode/FScrollPage\n";
  const std::string page0 = "dump object UIManager/MainPanel/MainNode/FScrollPage/Content/Page0\n";
  WindowRun run =
      RunMenuPreview(dir, "wait 1\nscreenshot " + before + "\n" + carousel +
                              // A short, slow nudge: not far enough to turn the page.
                              "drag 500 640 470 640 0.5\nwait 1.5\n" + carousel + page0 +
                              // A flick to the left: on to the second level.
                              "drag 500 640 300 640 0.1\nwait 1.5\nscreenshot " + after + "\n" +
                              carousel + page0 + "quit\n");
  if (run.errors.find("needs an OpenGL 3.3 window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << run.errors;
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 5u) << run.errors;
  EXPECT_EQ(NowItemID(run.dumps[0]), 0);
  EXPECT_EQ(NowItemID(run.dumps[1]), 0);
  EXPECT_NEAR(AnchoredX(run.dumps[2]), 0.0f, 1e-3);
  EXPECT_EQ(NowItemID(run.dumps[3]), 1);
  EXPECT_NEAR(AnchoredX(run.dumps[4]), -720.0f, 1e-3);

  // The backdrop behind the pages changed with the level.
  const SDL_Color a = EdgeColour(before), b = EdgeColour(after);
  ASSERT_EQ(a.a, 255) << "no picture at " << before;
  ASSERT_EQ(b.a, 255) << "no picture at " << after;
  EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60)
      << "the backdrop stayed the same colour";
}

TEST(MenuWindow, StartLoadsAnOpenLevelThroughTheWaitPanelAndKeepsALockedOne) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / "ui-menu-start";
  const std::string start = "click UIManager/MainPanel/MainNode/StartBtn/btn\n";
  WindowRun run = RunMenuPreview(dir,
                                 "frames 5\ndrag 500 640 300 640 0.1\nwait 1.5\n" + start +
                                     "frames 5\ndump panels\ndrag 200 640 400 640 0.1\nwait 1.5\n" +
                                     start + "frames 5\ndump panels\nwait 4\ndump scene\nquit\n",
                                 "--headless");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 3u) << run.errors;
  auto waitPanel = [](const json& panels) -> json {
    for (const json& p : panels["panels"])
      if (p["type"] == "WaitPanel") return p;
    return nullptr;
  };
  // The second level is locked for this player: the menu stays, no loading screen.
  EXPECT_TRUE(waitPanel(run.dumps[0]).is_null());
  EXPECT_EQ(run.dumps[0]["curType"], "MainPanel");
  // Back on the first level, Start shows the wait panel and the level takes over.
  const json shown = waitPanel(run.dumps[1]);
  ASSERT_FALSE(shown.is_null());
  EXPECT_EQ(shown["active"], true);
  EXPECT_EQ(run.dumps[2]["active"], "Minuet");
}

// A real X window on a virtual display: keys, a controller button, the focus and the wheel
// arrive as SDL events through the window's own queue. Space starts the level from the menu
// and the run from "Tap to start", Escape pauses, a lost focus shows the pause, the wheel
// scrolls the achievements. Skipped without xvfb-run.
TEST(MenuWindow, UnderXvfbSpaceStartsEscapePausesFocusLossPausesWheelScrolls) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / "ui-menu-xvfb";
  const std::string display = "xvfb-run -a -s '-screen 0 1280x1400x24' env";
  const std::string shots = (dir / "shot").string();
  WindowRun run = RunMenuPreview(
      dir,
      "frames 30\nnet on\nkeyboard Space\nwait 3\ndump menu\nscreenshot " + shots +
          "-tap.png\nauto on\nkeyboard Space\nframes 30\ndump session\nkeyboard Escape\nframes 10\n"
          "dump window\nscreenshot " +
          shots +
          "-pause.png\npad b\nframes 300\ndump window\nfocus lost\nframes 30\n"
          "dump window\ndump object UIManager/PausePanel/Menu\nscreenshot " +
          shots + "-focus.png\nquit\n",
      "", display);
  if (run.errors.find("needs an OpenGL 3.3 window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << run.errors;
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.dumps.size(), 6u) << run.errors;
  EXPECT_EQ(run.dumps[0]["panel"]["state"], "waiting") << "Space pressed Start";
  EXPECT_NE(run.dumps[1]["line"]["lineStatus"], "Idle") << "Space started the run";
  EXPECT_EQ(run.dumps[2]["paused"], true) << "Escape paused";
  EXPECT_EQ(run.dumps[3]["paused"], false) << "B resumed";
  EXPECT_EQ(run.dumps[4]["paused"], true) << "the focus loss paused";
  EXPECT_EQ(run.dumps[5]["activeInHierarchy"], true) << "the frozen frame shows the pause panel";

  const std::string ladder = "dump object UIManager/AchievePanel/root/RewardScroll/RewardContent\n";
  WindowRun wheel = RunMenuPreview(dir.string() + "-wheel",
                                   "panel show ACHIECEPANEL\nframes 60\n" + ladder +
                                       "wheel -3 360 900\nframes 5\n" + ladder + "quit\n",
                                   "", display);
  ASSERT_EQ(wheel.exitCode, 0) << wheel.errors;
  ASSERT_EQ(wheel.dumps.size(), 2u) << wheel.errors;
  EXPECT_NE(wheel.dumps[0]["localPosition"][1], wheel.dumps[1]["localPosition"][1])
      << "the wheel scrolled the ladder";
}

}  // namespace
