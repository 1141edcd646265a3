#pragma once
// The game window: an SDL window with an OpenGL 3.3 core (or ES 3.0) context, portrait at the
// 720×1280 design size (scaled down to fit smaller displays), resizable and high-DPI aware. Under
// SDL_VIDEODRIVER=offscreen it needs no display server and keeps the full design size.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/FrameLimiter.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class Input;

struct WindowDesc {
  std::string title = "Vireon";
  int width = 720;    ///< Design width, points
  int height = 1280;  ///< Design height, points
  bool resizable = true;
  bool highDpi = true;
  bool hidden = false;  ///< No visible window (tests, screenshots)
  bool vsync = true;
  int maxFps = 60;           ///< Frame cap on top of vsync; 0 for none
  bool fitToDisplay = true;  ///< Shrink (keeping the aspect) when the display is smaller
  bool gles = false;         ///< An OpenGL ES 3.0 context (as on phones) instead of GL 3.3 core
  bool fullscreen = false;   ///< Start in desktop fullscreen
  std::string appId =
      "vireon";  ///< Window class (X11 WM_CLASS, Wayland app id): the desktop entry's name
  /// Refuse SDL's virtual drivers (offscreen, dummy) unless SDL_VIDEODRIVER asks for one, so
  /// a window build without a display fails loudly instead of running unseen.
  bool requireDisplay = false;
};

class Window {
 public:
  /// Opens the window and makes its GL context current; null (and a log line) on failure.
  static std::unique_ptr<Window> Create(const WindowDesc& desc = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Drains pending SDL events into `input` (call after input.BeginFrame()).
  void PollEvents(Input& input);
  /// Shows the frame (`swap` false: keeps the one on screen) and waits out the frame cap.
  void Present(bool swap = true);
  /// The two halves of Present: hand the frame to the display, then wait for the next one's
  /// time (`swapped` false: nothing was shown, so an uncapped loop sleeps a little).
  void Swap();
  void WaitFrame(bool swapped = true);
  /// The window's content was lost or resized since the last call (exposed, shown, restored,
  /// resized): the next frame must be drawn whatever changed.
  bool TakeExposed();
  /// When the last frame was handed to the display: seconds of SDL's performance counter,
  /// taken as the buffer swap returned (0 before the first).
  double lastSwapSeconds() const { return lastSwap_; }

  /// Framebuffer size in pixels (what the renderer draws).
  glm::ivec2 drawableSize() const;
  /// Window size in points.
  glm::ivec2 size() const;
  void SetMaxFps(int fps) { limiter_.SetMaxFps(fps); }
  /// Desktop fullscreen on or off (F11 and Alt+Enter toggle it too).
  void SetFullscreen(bool on);
  bool fullscreen() const;
  /// The window's icon from a PNG file; false (and a log line) when it cannot be read.
  bool SetIcon(const std::string& pngFile);
  SDL_Window* handle() const { return window_; }

 private:
  Window() = default;
  /// Events the window answers itself (the fullscreen keys); true when used up.
  bool HandleWindowEvent(const SDL_Event& e);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  FrameLimiter limiter_;
  double lastPoll_ = 0;  ///< SDL tick seconds of the previous PollEvents
  double lastSwap_ = 0;  ///< performance-counter seconds of the last swap
  bool exposed_ = true;
};

}  // namespace eng
