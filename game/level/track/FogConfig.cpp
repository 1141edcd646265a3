#include "game/level/track/FogConfig.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace vireon {

void FogConfig::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  if (!cam) cam = eng::Camera::main(&world());
  // Without a renderer (a bare test world) the device is taken to be capable.
  eng::RenderSystem* rs = eng::RenderSystem::Current();
  const bool depth = !rs || rs->renderer().supportsDepthTexture();
  auto& settings = eng::RenderSettings::Get();
  if (!depth) {
    settings.EnableKeyword("DEPTH_OFF");
    settings.DisableKeyword("DEPTH_ON");
    return;
  }
  settings.EnableKeyword("DEPTH_ON");
  settings.DisableKeyword("DEPTH_OFF");
  if (eng::Camera* c = cam.get()) c->depthTextureMode |= eng::kDepthTexture;
}

}  // namespace vireon
