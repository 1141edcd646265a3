#pragma once
// What the player sees and touches: the window and its GL renderer in the window build, the
// null renderer in headless runs, the render system over both, and the input they feed.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/FramePacer.h"
#include "engine/render/RenderScaleGovernor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameTimes.h"

namespace eng {
class FrameLoop;
class World;
}  // namespace eng

namespace vireon {

class Display {
 public:
  Display();
  ~Display();

  /// Registers the render components and hooks input (frame start) and drawing (render phase)
  /// into `loop`. With `window` it opens the window and the GL renderer, capped at `maxFps`
  /// frames a second (0: no cap and no vsync); false when it cannot.
  bool Start(eng::FrameLoop& loop, eng::World& world, bool window, int maxFps = 60,
             bool fullscreen = false);

  /// A PNG of the current frame. Headless runs draw the current state once through a hidden
  /// GL context (the offscreen video driver needs no display) and keep it for later shots.
  bool Screenshot(const std::filesystem::path& file);

  eng::RenderSystem& render() { return *system_; }
  /// The main renderer, its last frame up to date (a headless run plans it when asked).
  eng::Renderer& renderer();
  eng::Window* window() const { return window_.get(); }
  /// The window was closed.
  bool quitRequested() const;

  /// Frame pacing (FramePacer): on by default in a window; a headless run turns it on to
  /// watch it, and then plans every frame as a window does. `everyFrame` says when every
  /// frame must be drawn (a level); read at each frame.
  void SetPacing(bool on);
  bool pacing() const { return pacing_; }
  void SetEveryFrame(std::function<bool()> everyFrame) { everyFrame_ = std::move(everyFrame); }
  const eng::FramePacer& pacer() const { return pacer_; }
  /// The 3D part's resolution: a fixed scale (0.5 to 1) or automatic (negative): lowered
  /// while a level's frames miss their budget, raised while they have room. Automatic needs
  /// a window; headless it stays at full scale.
  void SetRenderScale(float scale);
  bool autoScale() const { return autoScale_; }
  /// Every window frame's work and interval since the start (or the last Clear).
  eng::FrameTimes& frameTimes() { return frameTimes_; }
  /// Starts the renderer's warm-up (Renderer::RequestWarm), a step after each frame.
  void RequestWarm() { renderer_->RequestWarm(); }

 private:
  bool EnsureShotContext();

  eng::World* world_ = nullptr;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Renderer> renderer_;
  std::unique_ptr<eng::RenderSystem> system_;
  std::unique_ptr<eng::Window> shotWindow_;
  std::unique_ptr<eng::Renderer> shotRenderer_;
  bool shotTried_ = false;
  eng::FramePacer pacer_;
  bool pacing_ = false;
  std::function<bool()> everyFrame_;
  glm::vec2 lastPointer_{0.0f};
  eng::RenderScaleGovernor governor_;
  eng::FrameTimes frameTimes_;
  bool presented_ = false;
  bool autoScale_ = false;
  int maxFps_ = 60;
  double frameStart_ = 0, lastFrameStart_ = 0;  // performance-counter seconds
};

}  // namespace vireon
