/*
 * Walks from the GameManager instance to its rig and on to the rig's camera, giving null at the
 * first missing link.
 */
#include "game/level/track/LensCamera.h"

#include "engine/core/GameObject.h"
#include "game/level/GameManager.h"
#include "game/level/track/CameraController.h"

namespace vireon {

CameraController* SessionRig() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->cameraController.get() : nullptr;
}

eng::Camera* RigCamera() {
  CameraController* rig = SessionRig();
  return rig ? rig->MainCamera.get() : nullptr;
}

}  // namespace vireon
