// Driver commands of the player bots (`bot ear|eye SEED [ERROR_MS]`, `bot off`, `bot wait
// SECONDS`, `dump bot`) and of the line's centring on straights (`centring on|off`,
// `dump centring`).
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "apps/vireon/PlayerBot.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/time/Time.h"
#include "game/core/CentringSetting.h"
#include "game/level/GameManager.h"
#include "game/level/LineCentring.h"
#include "game/level/LineController.h"

namespace vireon {
namespace {

struct Running {
  std::unique_ptr<PlayerBot> bot;
  int hook = -1;
};

Running& running() {
  static Running r;
  return r;
}

void Stop(App& app) {
  Running& r = running();
  if (r.hook >= 0) app.loop().Remove(r.hook);
  r.hook = -1;
  r.bot.reset();
}

template <class T>
bool Parse(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterBotCommands) {
  // bot ear SEED [ERROR_MS]: taps every turn on its song time, each off by up to ERROR_MS
  // (10); bot eye SEED [ERROR_MS]: taps when the head reaches each corner (40); a trailing
  // "gauss": a normal error, standard deviation ERROR_MS. bot off.
  Driver::AddCommand("bot", [](DriverContext& c, const DriverArgs& args, std::string& error) {
    DriverArgs a = args;
    if (a.size() == 1 && a[0] == "off") {
      Stop(c.app);
      return true;
    }
    // bot wait SECONDS: frames until the run is over (the line stopped after it moved) or
    // SECONDS of game time have passed.
    if (!a.empty() && a[0] == "wait") {
      float seconds = 0;
      if (a.size() != 2 || !Parse(a[1], seconds) || seconds < 0) {
        error = "usage: bot wait SECONDS";
        return false;
      }
      const double until = eng::Time::time + seconds;
      using Status = LineController::LineStatus;
      // Bounded as `wait` is, so that a paused game (time scale 0) cannot hang the run.
      const long limit = static_cast<long>(std::ceil(seconds / c.app.options().dt)) * 4 + 10;
      for (long i = 0; i < limit && eng::Time::time < until && !c.app.display().quitRequested();
           ++i) {
        c.app.Frame();
        GameManager* gm = GameManager::Instance();
        const LineController* line = gm ? gm->lineController.get() : nullptr;
        if (!line || line->lineStatus == Status::Idle) break;
      }
      return true;
    }
    PlayerBot::Settings s;
    // Trailing words: "gauss" draws a normal error with ERROR_MS as its standard deviation;
    // "heard" (by ear) listens to the song as heard rather than to the line's clock.
    for (bool more = true; more && a.size() > 3;) {
      more = false;
      if (a.back() == "gauss" && !s.gaussian) {
        s.gaussian = more = true;
        a.pop_back();
      } else if (a.back() == "heard" && a[0] == "ear" && !s.heard) {
        s.heard = more = true;
        a.pop_back();
      }
    }
    float errorMs = 0;
    const bool kindOk = !a.empty() && (a[0] == "ear" || a[0] == "eye");
    if (kindOk) errorMs = a[0] == "ear" ? 10.0f : 40.0f;
    // "at MS" instead of a seed: every tap off by exactly MS (negative: early).
    s.fixedError = a.size() == 3 && a[1] == "at";
    const bool seedOk = s.fixedError || (a.size() >= 2 && Parse(a[1], s.seed));
    const bool errorOk = a.size() < 3 || (Parse(a[2], errorMs) && errorMs <= 500 &&
                                          (s.fixedError ? errorMs >= -500 : errorMs >= 0));
    if (!kindOk || a.size() < 2 || a.size() > 3 || !seedOk || !errorOk) {
      error =
          "usage: bot ear|eye SEED [ERROR_MS 0-500] | bot ear|eye SEED ERROR_MS gauss | bot "
          "ear|eye at MS | bot ear SEED ERROR_MS heard | bot wait SECONDS | bot off";
      return false;
    }
    s.kind = a[0] == "ear" ? PlayerBot::Kind::Ear : PlayerBot::Kind::Eye;
    s.errorSeconds = errorMs / 1000.0f;
    Stop(c.app);
    Running& r = running();
    r.bot = std::make_unique<PlayerBot>(s);
    // After the frame's input is read (the display's hook came first), before anyone sees it.
    r.hook = c.app.loop().Add(eng::FrameLoop::Phase::Input, [] {
      if (PlayerBot* bot = running().bot.get()) bot->OnFrame();
    });
    return true;
  });

  Driver::AddDump(
      "bot",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        if (!running().bot) {
          error = "no bot is playing (bot ear|eye SEED)";
          return std::nullopt;
        }
        running().bot->Observe();
        return running().bot->DumpJson();
      });

  Driver::AddCommand("centring", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
      error = "usage: centring on|off";
      return false;
    }
    CentringSetting::Set(a[0] == "on");
    return true;
  });

  // {"on":..,"offset":..}: the setting, and where the middle of the straight under the head lies
  // (world units to its right; null off a straight).
  Driver::AddDump(
      "centring",
      [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json j{{"on", CentringSetting::on()}, {"offset", nullptr}};
        GameManager* gm = GameManager::Instance();
        LineController* line = gm ? gm->lineController.get() : nullptr;
        float offset = 0;
        if (line && LineCentring::Offset(c.app.physics(), *line->transform(),
                                         line->transform()->localScale().y * 0.5f + 0.15f, offset))
          j["offset"] = offset;
        return j.dump();
      });
}

}  // namespace vireon
