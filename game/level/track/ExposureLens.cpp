/*
 * Drives the global fog and the camera's background colour through a timed flash when something
 * enters the trigger. Entering starts tweens on the lens's own current values and on the sky
 * colour, and Update copies these into the fog each frame while IsExposure is set. The last tween
 * of the chain calls Finish, which ends the copying. The values to reopen to are captured once, at
 * the first enable, so that has to come before the first trigger.
 */
#include "game/level/track/ExposureLens.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenManager.h"
#include "game/core/ComfortSettings.h"
#include "game/level/track/LensCamera.h"

namespace vireon {
namespace {

// The member pointer lets one helper tween either fog distance. The tween holds a handle, so once
// the lens is gone it reads 0 and writes nothing.
eng::Tween FloatTo(const eng::Handle<ExposureLens>& h, float ExposureLens::*field, float end,
                   float seconds) {
  return eng::TweenManager::Default().To([h, field] { return h ? h.get()->*field : 0.0f; },
                                         [h, field](float v) {
                                           if (h) h.get()->*field = v;
                                         },
                                         end, seconds);
}

eng::Tween SkyTo(const eng::Handle<eng::Camera>& cam, eng::Color end, float seconds) {
  return eng::TweenManager::Default().To(
      [cam] { return cam ? cam->backgroundColor : eng::colors::kClear; },
      [cam](eng::Color c) {
        if (cam) cam->backgroundColor = c;
      },
      end, seconds);
}

}  // namespace

void ExposureLens::Fields(eng::FieldList& f) {
  f("StartDuration", StartDuration)("MidDuration", MidDuration)("EndDuration", EndDuration)(
      "AddEndDis", AddEndDis)("newColor", newColor)("RecoverColot", RecoverColot)(
      "IsExposure", IsExposure)("currentValue", currentValue)("currentValue2", currentValue2)(
      "targetValue", targetValue)("targetValue2", targetValue2)("targetValue3", targetValue3)(
      "camera", camera);
}

void ExposureLens::OnEnable() {
  // Capturing again on a later enable could take a half-closed fog as the distance to reopen to,
  // or add AddEndDis a second time.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  const auto& fog = eng::RenderSettings::Get();
  currentValue = targetValue = fog.fogStartDistance;
  currentValue2 = fog.fogEndDistance;
  targetValue2 = fog.fogEndDistance + AddEndDis;
  targetValue3 = fog.fogColor;
  camera = RigCamera();
}

eng::Camera* ExposureLens::Cam() {
  // Enabled before the rig registered: take its camera now.
  if (!camera) camera = RigCamera();
  return camera.get();
}

void ExposureLens::OnTriggerEnter(eng::GameObject& other) {
  if (other.name() == "Line2") return;
  auto& fog = eng::RenderSettings::Get();
  eng::Camera* cam = Cam();
  const eng::Handle<ExposureLens> h(this);
  const eng::Handle<eng::Camera> camHandle(cam);
  IsExposure = true;
  // Reduced flashes: every change of colour fades over a second and a half at least, the fog
  // closes only half way, and a flash that turns back (RecoverColot) goes only part of the way
  // to its colour; a lasting change of colour still reaches it.
  const bool soft = ComfortSettings::reduceFlashes();
  // Zero leaves the durations below as they were set, since the maximum then picks the lens's own
  // value.
  const float fade = soft ? ComfortSettings::kFlashFadeSeconds : 0.0f;
  const float endSeconds = std::max(EndDuration, fade);

  if (StartDuration > 0) {
    if (soft) {
      const eng::Color from = cam ? cam->backgroundColor : fog.fogColor;
      const eng::Color peak =
          RecoverColot ? from + (newColor - from) * ComfortSettings::kFlashPeak : newColor;
      const float close = 1 - ComfortSettings::kFlashClose;
      SkyTo(camHandle, peak, std::max(StartDuration, fade));
      FloatTo(h, &ExposureLens::currentValue, currentValue * close, std::max(StartDuration, fade));
      FloatTo(h, &ExposureLens::currentValue2, currentValue2 * close,
              std::max(StartDuration, fade));
    } else {
      fog.fogColor = newColor;
      // The sky has to change together with the fog, because WriteFog copies the sky colour over
      // the fog colour.
      if (cam) cam->backgroundColor = newColor;
      FloatTo(h, &ExposureLens::currentValue, 0, StartDuration);
      FloatTo(h, &ExposureLens::currentValue2, 0, StartDuration);
    }
    auto seq = eng::TweenManager::Default().NewSequence();
    // The interval runs alongside the closing tweens, so MidDuration counts from the trigger. With
    // StartDuration 1 and MidDuration 3 the fog closes by 1 s and reopens at 3 s; with a 1.5 s
    // fade it closes by 1.5 s and reopens at 3.5 s, fully closed for 2 s either way.
    seq.AppendInterval(soft ? std::max(StartDuration, fade) - StartDuration + MidDuration
                            : MidDuration);
    seq.AppendCallback([h, camHandle, endSeconds] {
      ExposureLens* lens = h.get();
      if (!lens) return;
      FloatTo(h, &ExposureLens::currentValue, lens->targetValue, endSeconds);
      FloatTo(h, &ExposureLens::currentValue2, lens->targetValue2, endSeconds)
          .OnComplete([h, camHandle, endSeconds] {
            ExposureLens* l = h.get();
            if (!l) return;
            if (l->RecoverColot) {
              // Finish waits for the sky's return, so the fog colour keeps following it through
              // this last fade.
              SkyTo(camHandle, l->targetValue3, endSeconds).OnComplete([h] {
                if (h) h->Finish();
              });
            } else {
              l->Finish();
            }
          });
    });
  } else {
    const eng::Color color = newColor;
    SkyTo(camHandle, newColor, endSeconds).OnComplete([h, color] {
      if (!h) return;
      h->Finish();
      // Set after Finish, whose WriteFog would otherwise have the last word on the colour. This
      // also gives the fog its new colour when there is no camera to copy from.
      eng::RenderSettings::Get().fogColor = color;
    });
  }
}

void ExposureLens::Update() {
  if (IsExposure) WriteFog();
}

void ExposureLens::Finish() {
  // The tweens end after this frame's Update: write their last values once more, so the fog
  // lands exactly where the flash says instead of one frame short.
  WriteFog();
  IsExposure = false;
}

void ExposureLens::WriteFog() {
  auto& fog = eng::RenderSettings::Get();
  fog.fogStartDistance = currentValue;
  fog.fogEndDistance = currentValue2;
  if (eng::Camera* cam = Cam()) fog.fogColor = cam->backgroundColor;
}

}  // namespace vireon
