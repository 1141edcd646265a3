// Driver commands of the turn sight check: watch a run from the player's seat and report, for
// every turn, whether the head was on screen, in front and readable in the half second before.
#include <memory>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "game/level/track/TurnSight.h"

namespace vireon {

namespace {

struct SightWatch {
  std::unique_ptr<TurnSight> sight;
  int hook = 0;
};

SightWatch& Watch() {
  static SightWatch w;
  return w;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterSightCommands) {
  Driver::AddCommand("sight", [](DriverContext& ctx, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
      error = "usage: sight on|off";
      return false;
    }
    SightWatch& w = Watch();
    if (w.hook) ctx.app.loop().Remove(w.hook);
    w.hook = 0;
    if (a[0] == "off") return true;
    TurnSight::Settings s;
    const glm::ivec2 view = ctx.app.display().renderer().viewport();
    s.aspect = float(view.x) / float(view.y);
    w.sight = std::make_unique<TurnSight>(s);
    // Last in the render phase's queue: the camera has moved and the frame is what is drawn.
    w.hook = ctx.app.loop().Add(eng::FrameLoop::Phase::Render, [&app = ctx.app] {
      if (Watch().sight) Watch().sight->Sample(app.world());
    });
    return true;
  });

  Driver::AddDump(
      "sight",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        if (!Watch().sight) {
          error = "the sight check is not on (sight on)";
          return std::nullopt;
        }
        return Watch().sight->DumpJson();
      });
}

}  // namespace vireon
