// A real frame through OpenGL in a hidden window (SDL_VIDEODRIVER=offscreen needs no display),
// written to PNG and read back, on desktop GL 3.3 and on OpenGL ES 3.0 (the phones' API, with
// the same shader sources). Skipped where no such context can be made.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace {

// The parameter: an OpenGL ES 3.0 context instead of desktop GL 3.3 core.
class GlFrame : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    eng::WindowDesc desc;
    desc.width = 90;
    desc.height = 160;
    desc.hidden = true;
    desc.gles = GetParam();
    window_ = eng::Window::Create(desc);
    if (window_) renderer_ = eng::MakeGlRenderer();
    if (!renderer_) GTEST_SKIP() << "no such GL context here";
    eng::RenderSettings::Get().Reset();
    const glm::ivec2 size = window_->drawableSize();
    renderer_->SetViewport(size.x, size.y);
    camera.backgroundColor = {0, 0, 1, 1};
    cube.SetColor({1, 0, 0, 1});
    // A big cube straight ahead fills the middle of the view.
    list.items.push_back({eng::MeshLibrary::Get().Find("Cube"), &cube,
                          glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 10}), {4, 4, 4})});
  }
  void TearDown() override {
    eng::RenderSettings::Get().Reset();
    renderer_.reset();  // GL objects go before their context
    window_.reset();
  }

  // Pixel (x, y) from the top left of a PNG written by the renderer.
  static SDL_Color PixelOf(const std::filesystem::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    EXPECT_NE(loaded, nullptr) << png;
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    SDL_Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(s);
    return c;
  }

  std::filesystem::path Shot(const char* name) {
    auto dir = std::filesystem::path(VIREON_BINARY_DIR) / "test-output" / "render";
    auto file = dir / ((GetParam() ? "es-" : "gl-") + std::string(name));
    EXPECT_TRUE(renderer_->SaveScreenshot(file));
    return file;
  }

  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Renderer> renderer_;
  eng::CameraState camera;
  eng::Material cube;
  eng::DrawList list;
};

TEST_P(GlFrame, DrawsTheCubeOverTheSkyAndSavesAPng) {
  // A camera asking for a depth texture draws into a depth-texture target: same picture.
  for (int mode : {int(eng::kDepthNone), int(eng::kDepthTexture)}) {
    camera.depthTextureMode = mode;
    renderer_->Render(list, camera);
    const auto file = Shot("cube.png");
    const SDL_Color centre = PixelOf(file, 45, 80), corner = PixelOf(file, 2, 2);
    EXPECT_GT(centre.r, 100) << mode;  // lit red: ambient plus some light
    EXPECT_EQ(centre.g, 0) << mode;
    EXPECT_EQ(centre.b, 0) << mode;
    EXPECT_EQ(corner.r, 0) << mode;
    EXPECT_EQ(corner.b, 255) << mode;
    EXPECT_EQ(renderer_->lastFrame().stats.drawCalls, 1);
  }
}

// A camera drawing into part of the screen: the rest keeps the sky; what it shows there is
// the part of its screen-wide view it is given, stretched over its part (a window, a zoom).
TEST_P(GlFrame, ACameraDrawsOnlyIntoItsRectTheViewItIsGiven) {
  struct Case {
    const char* name;
    glm::vec4 view;
    glm::ivec2 red, sky;  // pixels from the top left
  } cases[] = {
      // The top-left quarter as a window: the cube's corner near the middle, nothing below.
      {"window", {0, 0.5f, 0.5f, 0.5f}, {43, 77}, {45, 120}},
      // The middle of the view magnified into the quarter: red all over it.
      {"zoom", {0.45f, 0.45f, 0.1f, 0.1f}, {10, 10}, {45, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera.rect = {0, 0.5f, 0.5f, 0.5f};
    camera.view = c.view;
    renderer_->Render(list, camera);
    const auto file = Shot((std::string("rect-") + c.name + ".png").c_str());
    const SDL_Color red = PixelOf(file, c.red.x, c.red.y), sky = PixelOf(file, c.sky.x, c.sky.y);
    EXPECT_GT(red.r, 100);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(sky.r, 0);
    EXPECT_EQ(sky.b, 255);
  }
}

TEST_P(GlFrame, FogCoversObjectsButNeverTheSkyInBothDepthVariants) {
  auto& s = eng::RenderSettings::Get();
  s.fog = true;
  s.fogStartDistance = 0;  // an exposure flash: fog closed in to nothing
  s.fogEndDistance = 0;
  s.fogColor = {0, 1, 0, 1};
  for (const char* keyword : {"DEPTH_ON", "DEPTH_OFF"}) {
    s.DisableKeyword("DEPTH_ON");
    s.DisableKeyword("DEPTH_OFF");
    s.EnableKeyword(keyword);
    renderer_->Render(list, camera);
    EXPECT_EQ(renderer_->lastFrame().variant, keyword);
    const auto file = Shot("fog.png");
    const SDL_Color centre = PixelOf(file, 45, 80), corner = PixelOf(file, 2, 2);
    EXPECT_EQ(centre.g, 255) << keyword;
    EXPECT_EQ(centre.r, 0) << keyword;
    EXPECT_EQ(corner.b, 255) << keyword;
    EXPECT_EQ(corner.g, 0) << keyword;
  }
}

TEST_P(GlFrame, FogFollowsTheViewDepthOfEachFragmentAcrossOneFace) {
  // A floor slab whose top face (one face, two triangles) runs from the camera to 40 units
  // ahead: its corners are unfogged and fully fogged, so only a per-fragment factor is right in
  // between. Fog from 4 to 10, green; the slab red.
  auto& s = eng::RenderSettings::Get();
  s.fog = true;
  s.fogStartDistance = 4;
  s.fogEndDistance = 10;
  s.fogColor = {0, 1, 0, 1};
  list.items[0].model =
      glm::scale(glm::translate(glm::mat4(1.0f), {0, -1.05f, 20}), {20, 0.1f, 40});
  const glm::ivec2 size = window_->drawableSize();
  // The view depth where the row's ray (through pixel centres) meets the top at y = -1.
  auto depthOfRow = [&](int row) {
    const float ndcY = 1.0f - 2.0f * (row + 0.5f) / size.y;
    return -1.0f / (ndcY * std::tan(glm::radians(camera.fieldOfView) / 2));
  };
  for (const char* keyword : {"DEPTH_ON", ""}) {
    s.DisableKeyword("DEPTH_ON");
    if (*keyword) s.EnableKeyword(keyword);
    renderer_->Render(list, camera);
    const auto file = Shot("fog-floor.png");
    const int x = size.x / 2;
    const int nearRow = size.y - 3;  // nearer than the fog's start
    ASSERT_LT(depthOfRow(nearRow), 4.0f);
    const SDL_Color lit = PixelOf(file, x, nearRow);
    EXPECT_EQ(lit.g, 0) << keyword;
    ASSERT_GT(lit.r, 100) << keyword;
    for (int row = size.y / 2 + 4; row < nearRow; row += 3) {
      const float d = depthOfRow(row);
      const float f = glm::clamp((10.0f - d) / 6.0f, 0.0f, 1.0f);
      const SDL_Color c = PixelOf(file, x, row);
      EXPECT_NEAR(c.g, 255 * (1 - f), 3) << keyword << " row " << row << " depth " << d;
      EXPECT_NEAR(c.r, lit.r * f, 3) << keyword << " row " << row << " depth " << d;
    }
  }
}

TEST_P(GlFrame, SmoothMeshesKeepTheirShadingAcrossFacets) {
  // A lit sphere (24 segments): one colour per triangle would show steps of several levels at
  // each facet's edge; interpolated, neighbouring pixels differ by a level or two.
  list.items[0] = {eng::MeshLibrary::Get().Find("Sphere"), &cube,
                   glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 6}), {3, 3, 3})};
  renderer_->Render(list, camera);
  const auto file = Shot("sphere.png");
  const glm::ivec2 size = window_->drawableSize();
  int steepest = 0;
  SDL_Color last = PixelOf(file, size.x / 5, size.y / 2);
  ASSERT_GT(last.r, 0);
  ASSERT_EQ(last.b, 0);  // on the sphere, not the sky
  for (int x = size.x / 5 + 1; x < size.x * 4 / 5; ++x) {
    const SDL_Color c = PixelOf(file, x, size.y / 2);
    steepest = std::max(steepest, std::abs(int(c.r) - int(last.r)));
    last = c;
  }
  EXPECT_LE(steepest, 3);
}

TEST_P(GlFrame, UiQuadsUsePixelsFromTheTopLeftAndTexturesKeepTheirTopRowUp) {
  // 1×2 texture: top row white, bottom row black.
  const uint8_t pixels[] = {255, 255, 255, 255, 0, 0, 0, 255};
  const eng::TextureId tex = renderer_->CreateTexture(1, 2, pixels);
  EXPECT_EQ(renderer_->TextureSize(tex), glm::ivec2(1, 2));
  list.ui.push_back({{0, 0, 20, 40}, {1, 1, 0, 1}, tex});
  renderer_->Render(list, camera);
  const auto file = Shot("ui.png");
  const SDL_Color top = PixelOf(file, 10, 3), bottom = PixelOf(file, 10, 36);
  EXPECT_EQ(top.r, 255);  // white × yellow
  EXPECT_EQ(top.g, 255);
  EXPECT_EQ(bottom.r, 0);
  EXPECT_EQ(PixelOf(file, 40, 3).b, 255);  // right of the quad: sky
  renderer_->DestroyTexture(tex);
}

TEST_P(GlFrame, WindowEventsReachInputThroughTheEventQueue) {
  eng::Input input;
  input.BeginFrame();
  window_->PollEvents(input);  // drain whatever the window produced on creation
  input.BeginFrame();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 20;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_SPACE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  window_->PollEvents(input);
  EXPECT_TRUE(input.pointerDown());
  EXPECT_TRUE(input.keyDown(eng::Key::Space));
  const glm::vec2 scale = glm::vec2(window_->drawableSize()) / glm::vec2(window_->size());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 20) * scale);
}

TEST_P(GlFrame, ParticlesDrawAsRoundBillboards) {
  list.items.clear();
  list.particles.push_back({{0, 0, 10}, 3.0f, {1, 1, 0, 1}});
  renderer_->Render(list, camera);
  const auto file = Shot("particles.png");
  const SDL_Color centre = PixelOf(file, 45, 80);
  EXPECT_EQ(centre.r, 255);
  EXPECT_EQ(centre.g, 255);
  EXPECT_EQ(centre.b, 0);
  EXPECT_EQ(PixelOf(file, 2, 2).b, 255);
  EXPECT_EQ(renderer_->lastFrame().stats.drawCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Apis, GlFrame, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGlEs3" : "DesktopGl3"; });

}  // namespace
