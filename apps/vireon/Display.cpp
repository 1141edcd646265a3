#include "apps/vireon/Display.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/platform/Input.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

namespace vireon {
namespace {

// Pictures come through the resources, so a level package's textures load like built-in ones.
std::optional<std::string> ReadPicture(std::string_view path) {
  static constexpr std::string_view kPictures[] = {".png", ".jpg"};
  return eng::Resources::Shared().Read(path, kPictures);
}

}  // namespace

Display::Display() = default;

// The render system was built on *renderer_, so it has to go before the renderer does.
Display::~Display() {
  // GL objects go before their contexts.
  system_.reset();
  shotRenderer_.reset();
  shotWindow_.reset();
  renderer_.reset();
  window_.reset();
}

bool Display::Start(eng::FrameLoop& loop, eng::World& world, bool window, int maxFps,
                    bool fullscreen) {
  world_ = &world;
  eng::RegisterRenderComponents();
  if (window) {
    eng::WindowDesc desc;
    desc.maxFps = maxFps;
    desc.vsync = maxFps > 0;
    desc.fullscreen = fullscreen;
    desc.requireDisplay = true;
    window_ = eng::Window::Create(desc);
    if (window_) renderer_ = eng::MakeGlRenderer();
    // Straight into the window; a screenshot draws its frame again offscreen.
    if (renderer_) renderer_->SetDrawDirect(true);
    if (!renderer_) {
      eng::log::Error(
          "the window build needs a display and an OpenGL 3.3 window; run with --headless for "
          "the automation driver, or SDL_VIDEODRIVER=offscreen for an unseen window");
      return false;
    }
  } else {
    renderer_ = eng::MakeNullRenderer();
  }
  renderer_->SetTextureReader(ReadPicture);
  system_ = std::make_unique<eng::RenderSystem>(*renderer_);
  if (window_) {
    static constexpr std::string_view kPng[] = {".png"};
    if (auto icon = eng::Resources::Shared().ResolvePath("UI/app_icon", kPng))
      window_->SetIcon(icon->string());
  }
  // Nothing looks at a headless frame unless a dump or a test asks: plan it then.
  if (!window) system_->SetPlanOnDemand(true);
  if (window) SetPacing(true);
  // Behind the boot screen, after its first frame.
  if (window) renderer_->RequestWarm();

  using Phase = eng::FrameLoop::Phase;
  maxFps_ = maxFps;
  loop.Add(Phase::Input, [this] {
    lastFrameStart_ = frameStart_;
    frameStart_ = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    eng::Input::Main().BeginFrame();
    if (window_) window_->PollEvents(eng::Input::Main());
  });
  loop.Add(Phase::Render, [this] {
    if (window_) {
      const glm::ivec2 size = window_->drawableSize();
      renderer_->SetViewport(size.x, size.y);
    }
    if (pacing_) {
      const eng::Input& in = eng::Input::Main();
      const bool input = in.pointerHeld() || in.pointerDown() || in.pointerUp() ||
                         !in.events().empty() || in.focusLost() || in.focusGained() ||
                         in.keyDown(eng::Key::Escape) || in.keyDown(eng::Key::Space) ||
                         in.keyDown(eng::Key::B) || in.pointerPosition() != lastPointer_;
      lastPointer_ = in.pointerPosition();
      // The window's own clock; headless runs pace by game time, so a script repeats.
      const double now = window_ ? SDL_GetTicks() / 1000.0 : eng::Time::unscaledTime;
      pacer_.SetEveryFrame(everyFrame_ && everyFrame_());
      pacer_.BeginFrame(now, input, window_ && window_->TakeExposed());
    }
    const bool drawn = system_->RenderFrame(*world_);
    const bool swap = drawn || !pacing_;
    if (window_ && swap) {
      window_->Swap();
      if (!presented_) eng::log::Info("first frame presented");
      presented_ = true;
    }
    // Between frames: a warm-up step draws into the back buffer the next frame clears.
    renderer_->WarmStep();
    // Before the cap's wait: the time the frame really needed.
    const double end = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    if (window_) {
      frameTimes_.Add({eng::Time::frameCount, end - frameStart_,
                       lastFrameStart_ > 0 ? frameStart_ - lastFrameStart_ : 0});
      window_->WaitFrame(swap);
    }
    if (autoScale_ && window_ && drawn && lastFrameStart_ > 0 && (!everyFrame_ || everyFrame_())) {
      const double budget = 1.0 / (maxFps_ > 0 ? maxFps_ : 60);
      renderer_->SetRenderScale(
          governor_.Add(frameStart_ - lastFrameStart_, end - frameStart_, budget));
    }
  });
  return true;
}

void Display::SetRenderScale(float scale) {
  autoScale_ = scale < 0;
  governor_.Reset();
  renderer_->SetRenderScale(autoScale_ ? governor_.scale() : scale);
}

void Display::SetPacing(bool on) {
  pacing_ = on;
  renderer_->SetPacer(on ? &pacer_ : nullptr);
  pacer_.Invalidate();
  // Pacing decides on each frame's picture, so every frame is planned.
  if (!window_) system_->SetPlanOnDemand(!on);
}

// Needs a successful Start, since the renderer is dereferenced even when planning is skipped.
eng::Renderer& Display::renderer() {
  if (world_ && system_) system_->PlanNow(*world_);
  return *renderer_;
}

bool Display::quitRequested() const {
  return eng::Input::Main().quitRequested();
}

// Tries once: shotTried_ remembers a failure, so later shots fail at once instead of opening a
// window again. The driver hint must come before the window, because SDL picks its video driver
// when video starts.
bool Display::EnsureShotContext() {
  if (shotRenderer_) return true;
  if (shotTried_) return false;
  shotTried_ = true;
  // A headless run never needs a display: prefer the offscreen driver unless told otherwise.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  eng::WindowDesc desc;
  desc.hidden = true;
  desc.vsync = false;
  desc.maxFps = 0;
  shotWindow_ = eng::Window::Create(desc);
  if (shotWindow_) shotRenderer_ = eng::MakeGlRenderer();
  if (shotRenderer_) {
    shotRenderer_->SetTextureReader(ReadPicture);
  }
  return shotRenderer_ != nullptr;
}

// The hidden renderer takes the main renderer's viewport, so a headless shot has the size the run
// is set to.
bool Display::Screenshot(const std::filesystem::path& file) {
  if (window_) return system_->Screenshot(file);
  if (!EnsureShotContext()) {
    eng::log::Error("screenshot {}: no OpenGL context could be made for it", file.string());
    return false;
  }
  const glm::ivec2 size = renderer_->viewport();
  shotRenderer_->SetViewport(size.x, size.y);
  system_->RenderFrameWith(*shotRenderer_, *world_);
  return shotRenderer_->SaveScreenshot(file);
}

}  // namespace vireon
