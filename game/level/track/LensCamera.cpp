#include "game/level/track/LensCamera.h"

#include "engine/core/GameObject.h"
#include "game/level/GameManager.h"
#include "game/level/track/CameraController.h"

namespace vireon {

eng::Camera* RigCamera() {
  GameManager* gm = GameManager::Instance();
  CameraController* rig = gm ? gm->cameraController.get() : nullptr;
  return rig ? rig->MainCamera.get() : nullptr;
}

}  // namespace vireon
