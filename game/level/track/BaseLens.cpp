/*
 * Turns a lens's stored values into changes on the session's camera rig. Entering the volume stops
 * the tweens of the previous lens, then either places the rig at once or starts new tweens, whose
 * handles are kept on the rig so that the next lens can stop them in turn. The tweens write only
 * the rig's fields; the rig's own step turns those into movement.
 */
#include "game/level/track/BaseLens.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/level/LineController.h"
#include "game/level/track/CameraController.h"
#include "game/level/track/LensCamera.h"

namespace vireon {

void BaseLens::Fields(eng::FieldList& f) {
  f("AddPosition", AddPosition)("Rotate", Rotate)("FollowSpeed", FollowSpeed)("NeedTime", NeedTime)(
      "NewDistance", NewDistance)("Ease", Ease)("IsDoPosition", IsDoPosition)(
      "IsSurround", IsSurround)("SurroundSpeed", SurroundSpeed)("SurroundAngle", SurroundAngle)(
      "StopFollow", StopFollow)("camera", camera);
}

void BaseLens::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  camera = SessionRig();
}

void BaseLens::OnTriggerEnter(eng::GameObject& other) {
  // A lens enabled before the rig registered takes it now.
  if (!camera) camera = SessionRig();
  CameraController* rig = camera.get();
  if (!rig) return;
  auto& tweens = eng::TweenManager::Default();
  // The tween callbacks hold this handle and test it, so a tween that outlives the rig does
  // nothing.
  const eng::Handle<CameraController> h(rig);

  // Must come before the new tweens: an older one still running would write the same fields.
  rig->StopLensTweens();

  LineController* line = rig->Player.get();
  // Before the run starts there is nothing to glide from, so the rig is placed directly and the
  // tweens below get zero seconds.
  if (line && line->lineStatus == LineController::LineStatus::Idle) {
    NeedTime = 0;
    rig->transform()->SetEulerAngles(Rotate);
    rig->transform()->SetPosition(line->transform()->position() + AddPosition);
  } else if (IsSurround) {
    if (eng::Transform* around = rig->Around.get()) around->SetLocalRotation(glm::quat(1, 0, 0, 0));
    rig->RotateCount = 0;
    rig->IsSurround = true;
    rig->AddPosition = AddPosition;
    rig->SurroundSpeed = SurroundSpeed;
    rig->SurroundAngle = SurroundAngle;
  }

  if (IsDoPosition) {
    rig->AddPosition = AddPosition;
    rig->Rotate = Rotate;
    rig->FollowSpeed = FollowSpeed;
    rig->transform()->SetEulerAngles(Rotate);
    rig->transform()->SetPosition(other.transform().position() + AddPosition);
  } else {
    rig->DisSpeed = 1.2f;
    rig->DoDis = tweens
                     .To([h] { return h ? h->DistanceFromObject : 0.0f; },
                         [h](float v) {
                           if (h) h->DistanceFromObject = v;
                         },
                         NewDistance, NeedTime)
                     .SetEase(Ease);
  }

  // The offset changes at once; the glide comes from the rig blending towards it at FollowSpeed.
  // Writing IsSurround here also lets a plain lens end an orbit in progress.
  rig->AddPosition = AddPosition;
  rig->IsSurround = IsSurround;

  rig->DoRot = tweens
                   .To([h] { return h ? h->Rotate : glm::vec3(0); },
                       [h](glm::vec3 v) {
                         if (h) h->Rotate = v;
                       },
                       Rotate, NeedTime)
                   .SetEase(Ease);

  auto speedTween = [h, &tweens](float end, float seconds, eng::Ease ease) {
    return tweens
        .To([h] { return h ? h->FollowSpeed : 0.0f; },
            [h](float v) {
              if (h) h->FollowSpeed = v;
            },
            end, seconds)
        .SetEase(ease);
  };
  rig->DoSpe = speedTween(FollowSpeed, NeedTime, Ease);
  if (StopFollow) {
    const eng::Ease ease = Ease;
    // With FollowSpeed 1.2 and NeedTime 2, the speed reaches 1.2 after 2 s and 0 after 2.5 s. The
    // ease is copied because the callback must not depend on the lens, and the second tween goes
    // into DoSpe so a later lens can stop it too.
    rig->DoSpe.OnComplete([h, speedTween, ease] {
      if (h) h->DoSpe = speedTween(0.0f, 0.5f, ease);
    });
  }
}

}  // namespace vireon
