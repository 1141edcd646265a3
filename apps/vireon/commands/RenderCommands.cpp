// Driver commands of rendering and input: screenshots, the render state, pointer and keys.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderDump.h"

namespace vireon {

namespace {

// ,"all":[[frame, work ms], ...]
std::string AllFrames(const eng::FrameTimes& times) {
  std::string out = ",\"all\":[";
  bool first = true;
  for (const eng::FrameTimes::Frame& f : times.frames()) {
    if (!first) out += ',';
    first = false;
    char item[64];
    std::snprintf(item, sizeof item, "[%lld,%.3f]", static_cast<long long>(f.number), f.work * 1e3);
    out += item;
  }
  return out + "]";
}

}  // namespace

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

  // The render scale setting: a fixed scale of the 3D part or the automatic one.
  Driver::AddCommand("scale", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    float scale = -1;
    bool ok = a.size() == 1;
    if (ok && a[0] != "auto") {
      auto [p, ec] = std::from_chars(a[0].data(), a[0].data() + a[0].size(), scale);
      ok = ec == std::errc() && p == a[0].data() + a[0].size() && scale >= 0.5f && scale <= 1.0f;
    }
    if (!ok) {
      error = "usage: scale auto|SCALE (0.5 to 1)";
      return false;
    }
    c.app.SetRenderScaleSetting(scale);
    return true;
  });

  // Frame pacing, as the window build does it (headless runs plan every frame while it is on).
  Driver::AddCommand("pace", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
      error = "usage: pace on|off";
      return false;
    }
    c.app.display().SetPacing(a[0] == "on");
    return true;
  });
  Driver::AddDump(
      "pace", [](DriverContext& c, const DriverArgs&, std::string&) -> std::optional<std::string> {
        const Display& d = c.app.display();
        const eng::FramePacer& p = d.pacer();
        return "{\"pacing\":" + std::string(d.pacing() ? "true" : "false") +
               ",\"everyFrame\":" + (p.everyFrame() ? "true" : "false") +
               ",\"drawn\":" + std::to_string(p.drawn()) +
               ",\"skipped\":" + std::to_string(p.skipped()) +
               ",\"idleFps\":" + std::to_string(p.settings().idleFps) +
               ",\"autoScale\":" + (d.autoScale() ? "true" : "false") + "}";
      });

  // Every window frame's cost since the start or the last reset (benchmarks of whole runs).
  Driver::AddCommand("frametimes", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() != 1 || a[0] != "reset") {
      error = "usage: frametimes reset";
      return false;
    }
    c.app.display().frameTimes().Clear();
    return true;
  });
  Driver::AddDump(
      "frametimes",
      [](DriverContext& c, const DriverArgs& a, std::string&) -> std::optional<std::string> {
        // `dump frametimes N` lists the N slowest frames (5 by default); `dump frametimes all`
        // every frame's number and work.
        const bool all = !a.empty() && a[0] == "all";
        const size_t n =
            a.empty() || all ? 5 : static_cast<size_t>(std::max(0, std::atoi(a[0].c_str())));
        const eng::FrameTimes& times = c.app.display().frameTimes();
        const eng::FrameTimes::Summary s = times.Summarise(n);
        auto ms = [](double seconds) { return std::round(seconds * 1e6) / 1e3; };
        std::string worst = "[";
        for (const auto& f : s.worst) {
          if (worst.size() > 1) worst += ',';
          worst += "{\"frame\":" + std::to_string(f.number) +
                   ",\"workMs\":" + std::to_string(ms(f.work)) + "}";
        }
        worst += "]";
        return "{\"frames\":" + std::to_string(s.frames) +
               ",\"medianWorkMs\":" + std::to_string(ms(s.medianWork)) +
               ",\"p99WorkMs\":" + std::to_string(ms(s.p99Work)) +
               ",\"maxWorkMs\":" + std::to_string(ms(s.maxWork)) +
               ",\"medianIntervalMs\":" + std::to_string(ms(s.medianInterval)) +
               ",\"maxIntervalMs\":" + std::to_string(ms(s.maxInterval)) + ",\"worst\":" + worst +
               (all ? AllFrames(times) : std::string()) + "}";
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
  // A mouse drag as a person makes it: press at the first point, move in even steps over the
  // frames of SECONDS, release at the second point. Runs those frames itself.
  Driver::AddCommand("drag", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    float v[5] = {};
    bool ok = a.size() == 5;
    for (size_t i = 0; ok && i < 5; ++i) {
      auto [p, ec] = std::from_chars(a[i].data(), a[i].data() + a[i].size(), v[i]);
      ok = ec == std::errc() && p == a[i].data() + a[i].size();
    }
    if (!ok || v[4] < 0 || v[4] > 60) {
      error = "usage: drag X1 Y1 X2 Y2 SECONDS (pixels from the top left, up to 60 s)";
      return false;
    }
    const glm::vec2 from(v[0], v[1]), to(v[2], v[3]);
    const int steps = std::max(1, static_cast<int>(std::lround(v[4] / c.app.options().dt)));
    eng::Input& input = eng::Input::Main();
    input.QueueMoveTo(from);
    input.QueuePress();
    c.app.Frame();
    for (int i = 1; i <= steps; ++i) {
      input.QueueMoveTo(glm::mix(from, to, static_cast<float>(i) / steps));
      c.app.Frame();
    }
    input.QueueRelease();
    c.app.Frame();
    return true;
  });
  Driver::AddCommand("tap", [](DriverContext&, const DriverArgs&, std::string&) {
    eng::Input::Main().QueueTap();
    return true;
  });
  Driver::AddCommand("key", [](DriverContext&, const DriverArgs& a, std::string& error) {
    static const std::pair<const char*, eng::Key> keys[] = {
        {"Escape", eng::Key::Escape}, {"Space", eng::Key::Space}, {"B", eng::Key::B},
        {"Up", eng::Key::Up},         {"Down", eng::Key::Down},   {"Left", eng::Key::Left},
        {"Right", eng::Key::Right},   {"Enter", eng::Key::Enter}, {"Return", eng::Key::Enter}};
    for (const auto& [name, key] : keys)
      if (a.size() == 1 && a[0] == name) {
        eng::Input::Main().QueueKey(key);
        return true;
      }
    error = "usage: key Escape|Space|B|Up|Down|Left|Right|Enter";
    return false;
  });
}

}  // namespace vireon
