// Driver commands of the engine core: frames, time, quitting, objects and the log.
#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/core/SceneFormat.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace vireon {
namespace {

// Lets a script step the game frame by frame, wait on game time, move a manual wall clock, ask to
// quit, and read objects, the scene and the log as text. Handlers that take arguments check them
// before acting, and report a bad one through error with false or nullopt. Frames run inside the
// frames and wait handlers, so a dump that follows sees the state they left.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character it can't use, so the end test turns down "12x"; an
  // empty string fails through ec.
  return ec == std::errc() && p == s.data() + s.size();
}

bool NeedArgs(const DriverArgs& args, size_t n, const char* usage, std::string& error) {
  if (args.size() == n) return true;
  error = std::string("usage: ") + usage;
  return false;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterCoreCommands) {
  Driver::AddCommand("frames", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    int n = 0;
    if (!NeedArgs(a, 1, "frames N", error)) return false;
    // Parsed as an int, "2.5" stops at the point and is refused rather than cut to 2.
    if (!ParseNumber(a[0], n) || n < 0) {
      error = "frames needs a whole number of frames";
      return false;
    }
    for (int i = 0; i < n; ++i) c.app.Frame();
    return true;
  });

  Driver::AddCommand("wait", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (!NeedArgs(a, 1, "wait SECONDS", error)) return false;
    double seconds = 0;
    if (!ParseNumber(a[0], seconds) || seconds < 0) {
      error = "wait needs seconds";
      return false;
    }
    // The small margin absorbs rounding in the summed steps, which could otherwise cost one frame
    // too many; with 0 seconds no frame runs.
    const double end = eng::Time::time + seconds - 1e-9;
    // Bounded so that a paused game (time scale 0) cannot hang the run.
    const int limit = static_cast<int>(std::ceil(seconds / c.app.options().dt)) * 4 + 10;
    // With a step of 0.25, wait 1 gives ceil(4) * 4 + 10 = 26 frames at most. Reaching that limit
    // still counts as success.
    for (int i = 0; i < limit && eng::Time::time < end; ++i) c.app.Frame();
    return true;
  });

  Driver::AddCommand("now", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (!NeedArgs(a, 1, "now MS | now +MS", error)) return false;
    eng::ManualWallClock* clock = c.app.manualClock();
    if (!clock) {
      error = "the wall clock is the system's in this run (start with --headless or --now)";
      return false;
    }
    // The plus must be cut off before parsing, since from_chars refuses it: "+250" advances by
    // 250, while "250" sets the clock to 250.
    const bool relative = a[0][0] == '+';
    int64_t ms = 0;
    if (!ParseNumber(relative ? a[0].substr(1) : a[0], ms)) {
      error = "now needs milliseconds since 1970, or +milliseconds";
      return false;
    }
    relative ? clock->Advance(ms) : clock->Set(ms);
    return true;
  });

  Driver::AddCommand("quit", [](DriverContext& c, const DriverArgs&, std::string&) {
    c.quit = true;
    return true;
  });

  Driver::AddDump(
      "object",
      [](DriverContext& c, const DriverArgs& a, std::string& error) -> std::optional<std::string> {
        if (a.size() != 1) {
          error = "usage: dump object PATH";
          return std::nullopt;
        }
        eng::GameObject* go = c.app.world().Find(a[0]);
        if (!go) {
          error = "no object at '" + a[0] + "'";
          return std::nullopt;
        }
        return eng::DumpObject(*go);
      });

  Driver::AddDump(
      "log", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        // Log lines quote names from files; bytes that are not UTF-8 become U+FFFD.
        return nlohmann::json(eng::log::Recent())
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      });

  Driver::AddDump(
      "scene", [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        nlohmann::json j;
        j["active"] = c.app.scenes().activeSceneName();
        nlohmann::json roots = nlohmann::json::array();
        for (eng::GameObject* r : c.app.world().Roots()) roots.push_back(r->name());
        j["roots"] = roots;
        j["objects"] = c.app.world().objectCount();
        j["time"] = eng::Time::time;
        j["frame"] = eng::Time::frameCount;
        // Names may hold bytes that are not UTF-8, on which dump would throw with its default
        // handler.
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      });
}

}  // namespace vireon
