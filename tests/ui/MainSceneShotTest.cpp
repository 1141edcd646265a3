// A picture of the "Main" menu scene with a test page set over it, drawn by the GL renderer
// in an offscreen window: the backdrop item of the centred page, its colour, the pages and the
// counters. Written to the build folder (ui-main.png, ui-main-drag.png) for a look.
#include <fstream>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "game/core/TimeUtil.h"
#include "game/panels/RegisterPanelComponents.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/MainScene.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {

namespace {

// The main panel of a returning player who signed in today (it then shows its menu state).
UIBase* OpenMainPanel() {
  RegisterPanelComponents();
  PlayerLocalData::ModifNewPlayer(false);
  PlayerLocalData::ModifSignRate(TimeUtil::GetCurrentTime());
  return UIManager::Instance()->ShowPanel(UIType::MAINPANEL, false);
}

TEST(MainSceneShot, TheBackdropShowsBehindThePages) {
  testing::UiTestWorld w;
  auto window = eng::Window::Create({.hidden = true, .vsync = false});
  if (!window) GTEST_SKIP() << "no GL context here";
  auto renderer = eng::MakeGlRenderer();
  ASSERT_NE(renderer, nullptr);
  const glm::ivec2 size = window->drawableSize();
  renderer->SetViewport(size.x, size.y);
  eng::UiSystem::SetScreenSize(glm::vec2(size));
  eng::RenderSystem rs(*renderer);
  rs.AddOverlay([&](eng::DrawList& l) { w.ui.Draw(w.world, l); });
  UISession::Get() = UISession{};

  eng::SceneManager scenes(w.world);
  scenes.SetBuiltInScenes({"Main"});
  ASSERT_TRUE(scenes.LoadScene("Main"));
  ASSERT_NE(UISession::Get().mainScene(), nullptr);
  PlayerLocalData::ModifUnlockLevel(1);
  PlayerLocalData::ModifLevelRate(0, 87);
  PlayerLocalData::ModifLevelCrown(0, 2);
  std::filesystem::create_directories(GameConfig::saveDataURL());
  std::ofstream(GameConfig::saveDataURL() + "minuet") << "x";
  // The main panel: the carousel's pages filled from the record.
  ASSERT_NE(OpenMainPanel(), nullptr);

  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      w.Frame();
      rs.RenderFrame(w.world);
    }
  };
  frames(90);
  const auto file = std::filesystem::path(VIREON_BINARY_DIR) / "ui-main.png";
  ASSERT_TRUE(rs.Screenshot(file));
  // Mid-swipe towards the second page: both backdrops and both pages in view.
  glm::vec2 at{500, 640};
  w.input.Press(at);
  frames(1);
  for (int i = 0; i < 6; ++i) {
    at.x -= 14;
    w.input.MoveTo(at);
    frames(1);
  }
  ASSERT_TRUE(rs.Screenshot(std::filesystem::path(VIREON_BINARY_DIR) / "ui-main-drag.png"));
  w.input.Release();
  frames(60);
  // A toast over the menu, then the loading screen.
  TipsEff::Instance()->ShowTipsPanel("Lack of gems");
  frames(30);
  ASSERT_TRUE(rs.Screenshot(std::filesystem::path(VIREON_BINARY_DIR) / "ui-toast.png"));
  UISession::Get().SetCurLevelID(1);
  ASSERT_NE(UIManager::Instance()->ShowPanel(UIType::WAITPANEL, true), nullptr);
  frames(20);
  ASSERT_TRUE(rs.Screenshot(std::filesystem::path(VIREON_BINARY_DIR) / "ui-wait.png"));

  // The picture is not one flat colour: backdrop, pages and counters all drew.
  SDL_Surface* s = IMG_Load(file.string().c_str());
  ASSERT_NE(s, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  auto px = [&](int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return glm::ivec3(p[0], p[1], p[2]);
  };
  const glm::ivec3 corner = px(5, rgba->h / 2);
  int differing = 0;
  for (int y = 0; y < rgba->h; y += 16)
    for (int x = 0; x < rgba->w; x += 16) differing += px(x, y) != corner;
  EXPECT_GT(differing, 200);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
}

TEST(MainSceneShot, AMouseFlickInTheWindowSnapsWithOvershoot) {
  testing::UiTestWorld w;
  auto window = eng::Window::Create({.hidden = true, .vsync = false});
  if (!window) GTEST_SKIP() << "no window here";
  eng::UiSystem::SetScreenSize(glm::vec2(window->drawableSize()));
  UISession::Get() = UISession{};
  UIBase* panel = OpenMainPanel();
  ASSERT_NE(panel, nullptr);
  FScrollPage* carousel = panel->gameObject()->GetComponentInChildren<FScrollPage>();
  ASSERT_NE(carousel, nullptr);
  auto first = [&] { return carousel->ScollList[0].rectTransform->anchoredPosition().x; };
  auto frame = [&] {
    window->PollEvents(w.input);
    w.Frame();
  };
  auto mouse = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  for (int i = 0; i < 30; ++i) frame();
  // The page follows the drag.
  mouse(SDL_MOUSEMOTION, 500, 640);
  mouse(SDL_MOUSEBUTTONDOWN, 500, 640);
  frame();
  int x = 500;
  for (int i = 0; i < 5; ++i) {
    x -= 45;
    mouse(SDL_MOUSEMOTION, x, 640);
    frame();
  }
  EXPECT_LT(first(), -200.0f);
  mouse(SDL_MOUSEBUTTONUP, x, 640);
  float lowest = first();
  for (int i = 0; i < 60; ++i) {
    frame();
    lowest = std::min(lowest, first());
  }
  EXPECT_EQ(carousel->NowItemID, 1);
  EXPECT_NEAR(first(), -720.0f, 1e-3);
  EXPECT_LT(lowest, -721.0f);  // the springy overshoot past the page, then back
}

}  // namespace
}  // namespace vireon
