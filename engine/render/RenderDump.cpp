/*
 * Turns the renderer's last frame record, its warm-up counters and the global keywords into a
 * single line of JSON.
 */
#include "engine/render/RenderDump.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"

namespace eng {

std::string DumpRenderState(const Renderer& renderer) {
  const FrameRecord& f = renderer.lastFrame();
  // Six decimals: floats read back as written in scenes (0.98, not 0.9800000190734863).
  auto num = [](float v) { return std::round(double(v) * 1e6) / 1e6; };
  auto color = [&](const Color& c) {
    return nlohmann::json::array({num(c.r), num(c.g), num(c.b), num(c.a)});
  };
  nlohmann::json keywords = nlohmann::json::array();
  // Read from the live settings, not the frame record: a keyword switched since the last frame
  // already shows here.
  for (const auto& k : RenderSettings::Get().keywords()) keywords.push_back(k);
  // Pairs that start with a string make this an object; the viewport pairs hold numbers and so
  // stay arrays.
  nlohmann::json j = {
      {"backend", std::string(renderer.backend())},
      {"frame", f.frame},
      {"fog", f.fog},
      {"fogStart", num(f.fogStart)},
      {"fogEnd", num(f.fogEnd)},
      {"fogColor", color(f.fogColor)},
      {"backgroundColor", color(f.camera.backgroundColor)},
      {"fieldOfView", num(f.camera.fieldOfView)},
      {"depthTextureMode", f.camera.depthTextureMode},
      {"keywords", keywords},
      {"variant", f.variant},
      {"drawCalls", f.stats.drawCalls},
      {"instances", f.stats.instances},
      {"covered", f.stats.covered},
      {"viewport", {f.viewport.x, f.viewport.y}},
      {"drawn", f.drawn},
      {"renderScale", num(f.renderScale)},
      {"sceneViewport", {f.sceneViewport.x, f.sceneViewport.y}},
      {"warmed", renderer.warmDone()},
      {"warmTotal", renderer.warmTotal()},
  };
  // No indent keeps it on one line. Keys come out sorted, not in the order above, and a NaN or
  // infinite float prints as null.
  return j.dump();
}

}  // namespace eng
