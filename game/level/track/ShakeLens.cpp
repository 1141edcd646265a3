/*
 * Finds the follow rig and, on contact with any object, writes a duration and an amplitude to it;
 * the jitter itself is the rig's work.
 */
#include "game/level/track/ShakeLens.h"

#include "engine/core/GameObject.h"
#include "game/level/track/CameraController.h"
#include "game/level/track/LensCamera.h"

namespace vireon {

void ShakeLens::Fields(eng::FieldList& f) {
  f("strength", strength)("camera", camera);
}

void ShakeLens::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  camera = SessionRig();
}

void ShakeLens::OnTriggerEnter(eng::GameObject&) {
  // The first enable may have found no rig, so an empty handle is looked up again here.
  if (!camera) camera = SessionRig();
  CameraController* rig = camera.get();
  if (!rig) return;
  rig->ShakeDuration = kShakeSeconds;
  rig->ShakeAmount = strength;
}

}  // namespace vireon
