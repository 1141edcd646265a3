#pragma once
// The level's follow rig and its rendering camera, as the lenses along the track reach them.
#include "engine/render/Camera.h"

namespace vireon {

class CameraController;

/// GameManager::cameraController; null when there is no session or rig.
CameraController* SessionRig();
/// GameManager::cameraController's MainCamera; null when there is no rig or camera.
eng::Camera* RigCamera();

}  // namespace vireon
