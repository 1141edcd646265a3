// Driver commands of the key bindings: `keyboard NAME` (a keyboard key by SDL's name, through
// the bindings as a real key would go), `bind ACTION key|pad NAME`, `bind reset`, `dump keys`.
#include <SDL2/SDL.h>

#include "apps/vireon/App.h"
#include "apps/vireon/Display.h"
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "game/ui/KeyBindings.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterKeyCommands) {
  Driver::AddCommand("keyboard", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    const SDL_Scancode code =
        a.size() == 1 ? SDL_GetScancodeFromName(a[0].c_str()) : SDL_SCANCODE_UNKNOWN;
    if (code == SDL_SCANCODE_UNKNOWN) {
      error = "usage: keyboard NAME (an SDL key name: J, F11, Space, Escape)";
      return false;
    }
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.state = SDL_PRESSED;
    if (c.app.display().window())
      SDL_PushEvent(&e);
    else
      eng::Input::Main().QueueEvent(e);
    return true;
  });

  Driver::AddCommand("bind", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() == 1 && a[0] == "reset") {
      KeyBindings::Reset();
      return true;
    }
    if (a.size() != 3 || (a[1] != "key" && a[1] != "pad")) {
      error = "usage: bind tap|pause|fullscreen key|pad NAME, bind reset";
      return false;
    }
    error = KeyBindings::Rebind(a[0], a[1] == "pad", a[2]);
    return error.empty();
  });

  Driver::AddDump(
      "keys", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return KeyBindings::DumpJson();
      });
}

}  // namespace vireon
