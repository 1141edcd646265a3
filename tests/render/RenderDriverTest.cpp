// The driver's render and input commands on the real executable, headless.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "DriverRun.h"

namespace {

// Each test hands RunDriver a newline-separated command script and judges the run by its exit
// code, its output lines and the files it leaves. This scene flag goes only to the first test; the
// faulty commands of the second fail without one.
const std::string kScene =
    std::string("--scene '") + VIREON_SOURCE_DIR + "/tests/render/fixtures/render-scene.json'";

TEST(RenderDriver, DumpsTheRenderStateAndTakesAScreenshotWithoutADisplay) {
  const std::string dir = FreshDataDir("render-driver-shot");
  const std::string png = dir + "/shots/frame.png";
  DriverRun run =
      RunDriver("frames 2\ntap\nframes 2\nkey Space\ndump render\nscreenshot " + png + "\nquit\n",
                dir, kScene);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Of all the commands in the script only the dump prints a line, so lines[0] can be parsed as
  // its JSON.
  ASSERT_EQ(run.lines.size(), 1u) << run.errors;
  const auto dump = nlohmann::json::parse(run.lines[0]);
  EXPECT_EQ(dump["backend"], "null");
  EXPECT_EQ(dump["backgroundColor"], nlohmann::json::parse("[0.98, 0.77, 0.59, 1.0]"));
  EXPECT_EQ(dump["instances"], 5);
  EXPECT_EQ(dump["drawCalls"], 3);  // cubes, the sphere, the cone

  SDL_Surface* shot = IMG_Load(png.c_str());
  ASSERT_NE(shot, nullptr) << run.errors;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
  EXPECT_EQ(rgba->w, 720);
  EXPECT_EQ(rgba->h, 1280);
  const uint8_t* corner = static_cast<const uint8_t*>(rgba->pixels);
  // A channel is the dumped colour times 255: 0.98 gives 249.9, 0.77 gives 196.35 and 0.59 gives
  // 150.45; the tolerance of 1 absorbs rounding.
  EXPECT_NEAR(corner[0], 250, 1);  // the sky colour of the scene's camera
  EXPECT_NEAR(corner[1], 196, 1);
  EXPECT_NEAR(corner[2], 150, 1);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
}

TEST(RenderDriver, BadRenderCommandsFailTheRun) {
  // One faulty command per run, so that each has to fail by itself; the quit after it must not
  // turn the exit code back to 0.
  for (const char* line : {"key Tab", "screenshot", "key"}) {
    DriverRun run = RunDriver(std::string(line) + "\nquit\n", FreshDataDir("render-driver-bad"));
    EXPECT_EQ(run.exitCode, 1) << line;
  }
}

}  // namespace
