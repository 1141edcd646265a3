// Driver commands of rendering and input: screenshots, the render state, pointer and keys.
#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderDump.h"

namespace vireon {

VIREON_DRIVER_COMMANDS(RegisterRenderCommands) {
  Driver::AddCommand("screenshot", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 1) {
      error = "usage: screenshot FILE";
      return false;
    }
    if (!c.app.display().Screenshot(a[0])) {
      error = "the screenshot could not be written (see the log)";
      return false;
    }
    return true;
  });

  Driver::AddDump(
      "render",
      [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return eng::DumpRenderState(c.app.display().renderer());
      });

  // Pointer and keys take effect in the next frame, as a device's would.
  Driver::AddCommand("press", [](DriverContext&, const DriverArgs&, std::string&) {
    eng::Input::Main().QueuePress();
    return true;
  });
  Driver::AddCommand("release", [](DriverContext&, const DriverArgs&, std::string&) {
    eng::Input::Main().QueueRelease();
    return true;
  });
  Driver::AddCommand("tap", [](DriverContext&, const DriverArgs&, std::string&) {
    eng::Input::Main().QueueTap();
    return true;
  });
  Driver::AddCommand("key", [](DriverContext&, const DriverArgs& a, std::string& error) {
    static const std::pair<const char*, eng::Key> keys[] = {
        {"Escape", eng::Key::Escape}, {"Space", eng::Key::Space}, {"B", eng::Key::B}};
    for (const auto& [name, key] : keys)
      if (a.size() == 1 && a[0] == name) {
        eng::Input::Main().QueueKey(key);
        return true;
      }
    error = "usage: key Escape|Space|B";
    return false;
  });
}

}  // namespace vireon
