/*
 * Opens an SDL window with an OpenGL context, feeds its events to the game's input and paces its
 * frames. Create returns a window only once video, window and context all exist, and the
 * destructor releases those three in reverse order. PollEvents drains the SDL queue, acts on
 * controller arrivals and the fullscreen keys itself and passes the rest to Input; Present then
 * swaps the buffers and waits out the frame cap. A resize or exposure seen while polling stays
 * flagged until TakeExposed reads it.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/io/Log.h"
#include "engine/platform/Input.h"

namespace eng {

std::unique_ptr<Window> Window::Create(const WindowDesc& desc) {
  // Touches are handled as touches; no doubled mouse events either way.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The class the desktop matches the window to its entry (and icon) by; read at video init.
  if (!desc.appId.empty()) {
    // The last argument, 0, keeps a value the environment already has.
    setenv("SDL_VIDEO_X11_WMCLASS", desc.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", desc.appId.c_str(), 0);
  }
  SDL_SetHint(SDL_HINT_APP_NAME, desc.title.c_str());
  // Game controllers are optional: without the subsystem the keyboard and mouse still play.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log::Warn("game controllers unavailable: {}", SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::Error("video init failed: {}", SDL_GetError());
    return nullptr;
  }
  // Set before the window is made, since SDL picks the window's pixel format from these
  // attributes.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, desc.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      desc.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  int w = desc.width, h = desc.height;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool virtualDisplay =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (desc.requireDisplay && virtualDisplay && !SDL_getenv("SDL_VIDEODRIVER")) {
    log::Error("no display found (DISPLAY and WAYLAND_DISPLAY reach no display server)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Rect usable;
  if (desc.fitToDisplay && !desc.hidden && !virtualDisplay &&
      SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // Leave room for the title bar; keep the portrait aspect.
    const float scale = std::min({1.0f, usable.w / float(w), (usable.h - 40) / float(h)});
    // For 720x1280 on a 1920x1040 usable area the height allows (1040 - 40) / 1280 = 0.78125, the
    // smallest of the three, so the window becomes 562x1000. The 1.0 limit means it is never
    // enlarged, and the max keeps a side from reaching zero.
    w = std::max(1, int(w * scale));
    h = std::max(1, int(h * scale));
  }

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* sdlWindow = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!sdlWindow) {
    log::Error("window creation failed: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  if (!context) {
    log::Error("OpenGL {} context failed: {}", desc.gles ? "ES 3.0" : "3.3", SDL_GetError());
    SDL_DestroyWindow(sdlWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);

  // The constructor is private, so make_unique cannot reach it. From here on the destructor does
  // the clean-up.
  std::unique_ptr<Window> window(new Window());
  window->window_ = sdlWindow;
  window->context_ = context;
  window->limiter_.SetMaxFps(desc.maxFps);
  const glm::ivec2 d = window->drawableSize();
  log::Info("window {}x{} points, {}x{} pixels, video driver {}", w, h, d.x, d.y,
            driver ? driver : "?");
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::PollEvents(Input& input) {
  // Pixels per point: 720x1280 points over a 1440x2560 framebuffer gives 2 each way. The max
  // avoids dividing by zero when the window has no size.
  const glm::ivec2 points = size(), pixels = drawableSize();
  const glm::vec2 scale(float(pixels.x) / std::max(points.x, 1),
                        float(pixels.y) / std::max(points.y, 1));
  // Events carry SDL's tick time of their arrival; the frame covers the time since the last poll.
  const double now = SDL_GetTicks() / 1000.0;
  // The first poll has no predecessor, so it passes an empty interval (now, now) instead of one
  // reaching back to tick zero.
  input.SetFrameInterval(lastPoll_ > 0 ? lastPoll_ : now, now);
  lastPoll_ = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
      // Opened controllers report their buttons; SDL closes them when they are unplugged.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        log::Info("game controller: {}", SDL_GameControllerName(pad));
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          exposed_ = true;
          break;
        default:
          break;
      }
    }
    if (HandleWindowEvent(e)) continue;
    input.HandleEvent(e, scale, pixels);
  }
}

bool Window::HandleWindowEvent(const SDL_Event& e) {
  // Repeats are refused so that holding the key toggles only once; they go on to Input.
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  // A rebinding listens for any key, F11 included.
  if (Input::Main().capturing()) return false;
  const SDL_Keycode k = e.key.keysym.sym;
  const bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
  // The bound key is looked up by its physical position and follows a rebinding; Alt+Enter works
  // whatever is bound.
  const bool bound = Input::Main().KeyOfScancode(e.key.keysym.scancode) == Key::Fullscreen;
  if (!bound && !altEnter) return false;
  SetFullscreen(!fullscreen());
  return true;
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Warn("fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  log::Info("fullscreen {}", on ? "on" : "off");
}

bool Window::fullscreen() const {
  // SDL's desktop flag includes the plain fullscreen bit, so either mode counts. The state is read
  // from SDL, not cached, so it stays right after a failed switch.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::SetIcon(const std::string& pngFile) {
  SDL_Surface* icon = IMG_Load(pngFile.c_str());
  if (!icon) {
    log::Warn("window icon {}: {}", pngFile, IMG_GetError());
    return false;
  }
  SDL_SetWindowIcon(window_, icon);
  // SDL has copied the pixels by now, so the surface can go.
  SDL_FreeSurface(icon);
  return true;
}

void Window::Present(bool swap) {
  if (swap) Swap();
  WaitFrame(swap);
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
  lastSwap_ = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void Window::WaitFrame(bool swapped) {
  if (!swapped && limiter_.maxFps() == 0) SDL_Delay(1);  // uncapped, nothing shown: no spin
  // Pumping only moves system events into SDL's queue, stamped with the tick they were gathered
  // at; they stay there until the next PollEvents.
  limiter_.Wait([] { SDL_PumpEvents(); });
}

bool Window::TakeExposed() {
  // Reading clears the flag. It starts true, so the first call asks for a draw.
  const bool was = exposed_;
  exposed_ = false;
  return was;
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

}  // namespace eng
