#include "engine/render/RenderDump.h"

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"

namespace eng {

std::string DumpRenderState(const Renderer& renderer) {
  const FrameRecord& f = renderer.lastFrame();
  auto color = [](const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
  nlohmann::json keywords = nlohmann::json::array();
  for (const auto& k : RenderSettings::Get().keywords()) keywords.push_back(k);
  nlohmann::json j = {
      {"backend", std::string(renderer.backend())},
      {"frame", f.frame},
      {"fog", f.fog},
      {"fogStart", f.fogStart},
      {"fogEnd", f.fogEnd},
      {"fogColor", color(f.fogColor)},
      {"backgroundColor", color(f.camera.backgroundColor)},
      {"fieldOfView", f.camera.fieldOfView},
      {"depthTextureMode", f.camera.depthTextureMode},
      {"keywords", keywords},
      {"variant", f.variant},
      {"drawCalls", f.stats.drawCalls},
      {"instances", f.stats.instances},
      {"viewport", {f.viewport.x, f.viewport.y}},
  };
  return j.dump();
}

}  // namespace eng
