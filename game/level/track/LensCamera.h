#pragma once
// The rendering camera of the level's follow rig, as the fog and exposure lenses reach it.
#include "engine/render/Camera.h"

namespace vireon {

/// GameManager::cameraController's MainCamera; null when there is no rig or camera.
eng::Camera* RigCamera();

}  // namespace vireon
