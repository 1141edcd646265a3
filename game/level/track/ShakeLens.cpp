#include "game/level/track/ShakeLens.h"

#include "engine/core/GameObject.h"
#include "game/level/GameManager.h"
#include "game/level/track/CameraController.h"

namespace vireon {

void ShakeLens::Fields(eng::FieldList& f) {
  f("strength", strength)("camera", camera);
}

void ShakeLens::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  if (GameManager* gm = GameManager::Instance()) camera = gm->cameraController.get();
}

void ShakeLens::OnTriggerEnter(eng::GameObject&) {
  if (!camera)
    if (GameManager* gm = GameManager::Instance()) camera = gm->cameraController.get();
  CameraController* rig = camera.get();
  if (!rig) return;
  rig->ShakeDuration = kShakeSeconds;
  rig->ShakeAmount = strength;
}

}  // namespace vireon
