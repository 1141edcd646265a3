#pragma once
// The render state of the last frame as one JSON line, for the driver's dumps and scripts that
// check fog and sky changes without pixels.
#include <string>

namespace eng {

class Renderer;

/// {"backend","frame","fog","fogStart","fogEnd","fogColor","backgroundColor","fieldOfView",
///  "depthTextureMode","keywords","variant","drawCalls","instances","viewport"}
std::string DumpRenderState(const Renderer& renderer);

}  // namespace eng
