// Driver commands of the desktop conventions and of timing: taps at given moments within a
// frame, the window's focus and fullscreen, the timing offsets.
#include <SDL2/SDL.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DeviceAudioBackend.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "game/audio/AudioManager.h"
#include "game/core/TimingSettings.h"
#include "game/level/FocusPause.h"
#include "game/panels/CalibrationPanel.h"

namespace vireon {
namespace {

bool Number(const std::string& text, double& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterDesktopCommands) {
  // wheel NOTCHES [X Y]: the mouse wheel turns under the pointer (positive: away from the
  // player), moved first to X Y (pixels from the top left) when given.
  Driver::AddCommand("wheel", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    double notches = 0, x = 0, y = 0;
    if ((a.size() != 1 && a.size() != 3) || !Number(a[0], notches) || notches < -100 ||
        notches > 100 || (a.size() == 3 && (!Number(a[1], x) || !Number(a[2], y)))) {
      error = "usage: wheel NOTCHES [X Y] (-100 to 100 notches)";
      return false;
    }
    if (a.size() == 3) {
      if (eng::Window* w = c.app.display().window())
        SDL_WarpMouseInWindow(w->handle(), int(x), int(y));
      else
        eng::Input::Main().QueueMoveTo({float(x), float(y)});
    }
    if (eng::Window* w = c.app.display().window()) {
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = SDL_GetWindowID(w->handle());
      e.wheel.y = static_cast<Sint32>(notches);
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      SDL_PushEvent(&e);
    } else {
      eng::Input::Main().QueueWheel(static_cast<float>(notches));
    }
    return true;
  });

  // tapat PRESS [RELEASE]: a press PRESS seconds into the next frame (0 up to the frame's
  // step), and its release at RELEASE in the same frame when given (a tap shorter than a frame).
  Driver::AddCommand("tapat", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    double press = 0, release = -1;
    const double dt = c.app.options().dt;
    if (a.empty() || a.size() > 2 || !Number(a[0], press) ||
        (a.size() == 2 && !Number(a[1], release)) || press < 0 || press > dt ||
        (a.size() == 2 && (release < press || release > dt))) {
      error =
          "usage: tapat PRESS [RELEASE] (seconds into the next frame, 0 to the step, "
          "RELEASE not before PRESS)";
      return false;
    }
    eng::Input::Main().QueueTapAt(static_cast<float>(press), static_cast<float>(release));
    return true;
  });

  // focus lost|gained: as the window reports it. In a window the event goes through SDL's own
  // queue, exactly as the desktop's would.
  Driver::AddCommand("focus", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || (a[0] != "lost" && a[0] != "gained")) {
      error = "usage: focus lost|gained";
      return false;
    }
    const bool gained = a[0] == "gained";
    if (eng::Window* w = c.app.display().window()) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = SDL_GetWindowID(w->handle());
      e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&e);
    } else {
      eng::Input::Main().QueueFocus(gained);
    }
    return true;
  });

  // fullscreen on|off|toggle (window build only): as F11 does.
  Driver::AddCommand("fullscreen", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    eng::Window* w = c.app.display().window();
    if (!w) {
      error = "fullscreen needs the window build";
      return false;
    }
    if (a.size() == 1 && a[0] == "toggle") {
      // Through the fullscreen key as bound (F11 unless the player rebound it).
      const std::vector<std::string> keys = eng::Input::Main().BoundKeys(eng::Key::Fullscreen);
      const SDL_Scancode code =
          keys.empty() ? SDL_SCANCODE_F11 : SDL_GetScancodeFromName(keys.front().c_str());
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.scancode = code;
      e.key.keysym.sym = SDL_GetKeyFromScancode(code);
      SDL_PushEvent(&e);
      return true;
    }
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
      error = "usage: fullscreen on|off|toggle";
      return false;
    }
    w->SetFullscreen(a[0] == "on");
    return true;
  });

  // offset audio|visual MS | offset reset: the timing offsets, saved in the settings at once.
  Driver::AddCommand("offset", [](DriverContext&, const DriverArgs& a, std::string& error) {
    double ms = 0;
    if (a.size() == 1 && a[0] == "reset") {
      TimingSettings::Reset();
      return true;
    }
    if (a.size() != 2 || (a[0] != "audio" && a[0] != "visual") || !Number(a[1], ms)) {
      error = "usage: offset audio|visual MS | offset reset";
      return false;
    }
    if (a[0] == "audio")
      TimingSettings::SetAudioOffsetMs(static_cast<int>(ms));
    else
      TimingSettings::SetVisualOffsetMs(static_cast<int>(ms));
    return true;
  });

  // {"paused","waitingForTap","muted","timeScale","fullscreen","audioOffsetMs","visualOffsetMs",
  //  "outputLatencyMs","audioBackend"}
  Driver::AddDump(
      "window",
      [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        auto backend = eng::AudioSystem::backend();
        eng::Window* w = c.app.display().window();
        nlohmann::json j = {
            {"paused", FocusPause::paused()},
            {"waitingForTap", FocusPause::waitingForTap()},
            {"countIn", FocusPause::countIn()},
            {"muted", backend && backend->muted()},
            {"timeScale", eng::Time::timeScale},
            {"fullscreen", w && w->fullscreen()},
            {"audioOffsetMs", TimingSettings::audioOffsetMs()},
            {"visualOffsetMs", TimingSettings::visualOffsetMs()},
            {"outputLatencyMs", backend ? backend->outputLatency() * 1000 : 0.0},
            {"heardDelayMs", AudioManager::HeardDelay() * 1000},
            {"heard",
             AudioManager::HasInstance() ? AudioManager::Instance()->GetHeardTime() : 0.0f},
            {"audioBackend", backend ? backend->name() : "none"}};
        return j.dump();
      });

  // audio added: an output device appears, as SDL's hotplug reports it (SDL_AUDIODEVICEADDED
  // through SDL's queue): a silent game opens one. Drivers without hotplug (dummy, disk) need
  // this. A lost device needs no command: the output notices it on its own.
  Driver::AddCommand("audio", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || a[0] != "added") {
      error = "usage: audio added";
      return false;
    }
    if (!dynamic_cast<eng::DeviceAudioBackend*>(eng::AudioSystem::backend().get())) {
      error = "no device output in this run (headless runs have simulated audio)";
      return false;
    }
    SDL_Event e{};
    e.type = SDL_AUDIODEVICEADDED;
    e.adevice.which = 0;
    e.adevice.iscapture = 0;
    if (SDL_PushEvent(&e) != 1) {
      error = std::string("SDL did not take the event: ") + SDL_GetError();
      return false;
    }
    return true;
  });

  // {"backend":"sdl"|"simulated","device":bool,"driver":NAME|null,"opens":N,"losses":N}
  Driver::AddDump(
      "audio", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        auto backend = eng::AudioSystem::backend();
        const char* driver = SDL_GetCurrentAudioDriver();
        nlohmann::json j = {{"backend", backend->name()},
                            {"device", !backend->simulated()},
                            {"driver", driver ? nlohmann::json(driver) : nlohmann::json()},
                            {"opens", 0},
                            {"losses", 0}};
        if (auto* d = dynamic_cast<eng::DeviceAudioBackend*>(backend.get())) {
          j["opens"] = d->opens();
          j["losses"] = d->losses();
        }
        return j.dump();
      });

  // calibrate open|start|reset|close: the calibration screen's controls without their frames
  // (start begins at the current frame's time, so a script can place taps exactly).
  Driver::AddCommand("calibrate", [](DriverContext&, const DriverArgs& a, std::string& error) {
    CalibrationPanel* panel = CalibrationPanel::Current();
    if (a.size() == 1 && a[0] == "open") {
      if (CalibrationPanel::Open()) return true;
      error = "the calibration screen could not be opened (see the log)";
      return false;
    }
    if (!panel || a.size() != 1) {
      error =
          panel ? "usage: calibrate open|start|reset|close" : "the calibration screen is not open";
      return false;
    }
    if (a[0] == "start")
      panel->onStartClick();
    else if (a[0] == "reset")
      panel->onResetClick();
    else if (a[0] == "close")
      panel->onCloseClick();
    else {
      error = "usage: calibrate open|start|reset|close";
      return false;
    }
    return true;
  });

  // {"open","running","finished","beats","errorsMs":[..],"medianMs","audioOffsetMs","status"}
  Driver::AddDump(
      "calibration",
      [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        CalibrationPanel* panel = CalibrationPanel::Current();
        nlohmann::json j = {{"open", panel && panel->gameObject()->activeInHierarchy()},
                            {"audioOffsetMs", TimingSettings::audioOffsetMs()}};
        if (panel) {
          const OffsetCalibration& c = panel->calibration();
          j["running"] = c.running();
          j["finished"] = c.finished();
          j["beats"] = c.beatsPlayed();
          j["errorsMs"] = c.errorsMs();
          j["medianMs"] = c.medianMs() ? nlohmann::json(*c.medianMs()) : nlohmann::json();
          j["status"] = c.Status();
        }
        return j.dump();
      });

  // pad a|b|x|y|back: a game controller button goes down in the next frame (through SDL's queue
  // in a window, as a real controller's would).
  Driver::AddCommand("pad", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    static const std::pair<const char*, SDL_GameControllerButton> buttons[] = {
        {"a", SDL_CONTROLLER_BUTTON_A},
        {"b", SDL_CONTROLLER_BUTTON_B},
        {"x", SDL_CONTROLLER_BUTTON_X},
        {"y", SDL_CONTROLLER_BUTTON_Y},
        {"back", SDL_CONTROLLER_BUTTON_BACK},
        {"start", SDL_CONTROLLER_BUTTON_START},
        {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
        {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {"guide", SDL_CONTROLLER_BUTTON_GUIDE},
        {"leftstick", SDL_CONTROLLER_BUTTON_LEFTSTICK},
        {"rightstick", SDL_CONTROLLER_BUTTON_RIGHTSTICK}};
    // Other buttons by SDL's name ("leftshoulder", "rightstick").
    const SDL_GameControllerButton named = a.size() == 1
                                               ? SDL_GameControllerGetButtonFromString(a[0].c_str())
                                               : SDL_CONTROLLER_BUTTON_INVALID;
    for (const auto& [name, button] : buttons) {
      if (a.size() != 1 || (a[0] != name && named != button)) continue;
      SDL_Event e{};
      e.type = SDL_CONTROLLERBUTTONDOWN;
      e.cbutton.button = static_cast<Uint8>(button);
      e.cbutton.state = SDL_PRESSED;
      if (c.app.display().window()) {
        SDL_PushEvent(&e);
      } else {
        eng::Input::Main().QueueEvent(e);
      }
      return true;
    }
    error = "usage: pad a|b|x|y|back|start|up|down|left|right|leftshoulder|rightshoulder|guide";
    return false;
  });
}

}  // namespace vireon
