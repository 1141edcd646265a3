/*
 * Adds the depth flag to the camera's existing texture modes at creation, keeping the others.
 */
#include "game/level/track/FixMobileDepth.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace vireon {

void FixMobileDepth::Awake() {
  if (auto* cam = GetComponent<eng::Camera>()) cam->depthTextureMode |= eng::kDepthTexture;
}

}  // namespace vireon
