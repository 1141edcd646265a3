// Driver commands of the screen's shape and of the layout check: `screen W H` gives the game a
// screen of that size (the window's size in a window), `dump layout` lists what a player would
// see wrong on it.
#include <SDL2/SDL.h>

#include <nlohmann/json.hpp>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/FScrollItem.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

bool Pixels(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size() && out >= 64 && out <= 8192;
  } catch (const std::exception&) {
    return false;
  }
}

nlohmann::json ProblemsOf(eng::World& world, eng::GameObject& root) {
  eng::LayoutCheckOptions o;
  // Carousel pages waiting beside the screen are not on show.
  o.skip = [](const eng::GameObject& go) {
    if (!go.GetComponent<FScrollItem>()) return false;
    auto* rt = go.GetComponent<eng::RectTransform>();
    if (!rt) return false;
    const glm::vec4 r = eng::UiSystem::ScreenRect(*rt);
    const glm::vec2 screen = eng::UiSystem::ScreenSize();
    return r.x + r.z * 0.5f < 0 || r.x + r.z * 0.5f > screen.x;
  };
  nlohmann::json out = nlohmann::json::array();
  for (const eng::LayoutProblem& p : eng::LayoutCheck::Check(world, root, o))
    out.push_back({{"kind", p.kind},
                   {"path", p.path},
                   {"with", p.other},
                   {"rect", {int(p.rect.x), int(p.rect.y), int(p.rect.z), int(p.rect.w)}}});
  return out;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterLayoutCommands) {
  // dump focus: the control the menu keys act on, whether its ring shows, and every control
  // the arrows move between.
  Driver::AddDump(
      "focus", [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json j;
        j["focused"] = nullptr;
        j["ring"] = false;
        j["controls"] = nlohmann::json::array();
        if (UIManager::HasInstance()) {
          FocusNavigator& f = UIManager::Instance()->focus();
          if (eng::GameObject* go = f.focused()) j["focused"] = eng::LayoutCheck::PathOf(*go);
          j["ring"] = f.ringShown();
          c.app.ui().Layout(c.app.world());
          for (eng::GameObject* go : f.Controls(c.app.world()))
            j["controls"].push_back(eng::LayoutCheck::PathOf(*go));
        }
        return j.dump();
      });

  Driver::AddCommand("screen", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    int w = 0, h = 0;
    if (a.size() != 2 || !Pixels(a[0], w) || !Pixels(a[1], h)) {
      error = "usage: screen WIDTH HEIGHT (pixels, 64 to 8192)";
      return false;
    }
    if (eng::Window* win = c.app.display().window()) {
      SDL_SetWindowFullscreen(win->handle(), 0);
      SDL_SetWindowSize(win->handle(), w, h);
    } else {
      c.app.display().renderer().SetViewport(w, h);
    }
    eng::UiSystem::SetScreenSize({float(w), float(h)});
    c.app.Frame();
    return true;
  });

  // dump layout: every problem of the panels on show, with the screen and the canvas box.
  Driver::AddDump(
      "layout",
      [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        c.app.ui().Layout(c.app.world());
        nlohmann::json j;
        const glm::vec2 screen = eng::UiSystem::ScreenSize();
        j["screen"] = {int(screen.x), int(screen.y)};
        j["problems"] = nlohmann::json::array();
        if (UIManager::HasInstance())
          if (eng::Canvas* canvas = UIManager::Instance()->canvas()) {
            const glm::vec4 box = canvas->ScreenBox();
            j["canvas"] = {int(box.x), int(box.y), int(box.z), int(box.w)};
          }
        // The panels and the boot screen: the canvases laid out for a portrait screen.
        for (eng::Canvas* canvas : eng::Canvas::Live())
          if (canvas->fitInside && &canvas->world() == &c.app.world() &&
              canvas->isActiveAndEnabled())
            for (auto& p : ProblemsOf(c.app.world(), *canvas->gameObject()))
              j["problems"].push_back(p);
        return j.dump();
      });
}

}  // namespace vireon
