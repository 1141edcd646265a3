#pragma once
// What the player sees and touches: the window and its GL renderer in the window build, the
// null renderer in headless runs, the render system over both, and the input they feed.
#include <filesystem>
#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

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

 private:
  bool EnsureShotContext();

  eng::World* world_ = nullptr;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Renderer> renderer_;
  std::unique_ptr<eng::RenderSystem> system_;
  std::unique_ptr<eng::Window> shotWindow_;
  std::unique_ptr<eng::Renderer> shotRenderer_;
  bool shotTried_ = false;
};

}  // namespace vireon
