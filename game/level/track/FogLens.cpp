/*
 * Colours switch at once on contact, while the distances glide. Two tweens drive currentValue and
 * currentValue2, and Update copies both into the shared render settings until they reach their
 * targets.
 */
#include "game/level/track/FogLens.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenManager.h"
#include "game/level/track/LensCamera.h"

namespace vireon {

void FogLens::Fields(eng::FieldList& f) {
  f("Duration", Duration)("StartDis", StartDis)("EndDis", EndDis)("newColor", newColor)(
      "currentValue", currentValue)("currentValue2", currentValue2)("isStart", isStart);
}

void FogLens::OnTriggerEnter(eng::GameObject& other) {
  if (other.name() == "Line2") return;
  auto& fog = eng::RenderSettings::Get();
  isStart = true;
  if (eng::Camera* cam = RigCamera()) cam->backgroundColor = newColor;
  fog.fogColor = newColor;
  // The glide starts from the fog now in force, so nothing jumps: from 0 and 300 with the default
  // targets, the start rises to 50 while the end falls to 120.
  currentValue = fog.fogStartDistance;
  currentValue2 = fog.fogEndDistance;
  // The tweens hold a handle instead of a bare this, so once the lens is gone the getters give 0
  // and the setters do nothing.
  const eng::Handle<FogLens> h(this);
  auto& tweens = eng::TweenManager::Default();
  tweens.To([h] { return h ? h->currentValue : 0.0f; },
            [h](float v) {
              if (h) h->currentValue = v;
            },
            StartDis, Duration);
  tweens.To([h] { return h ? h->currentValue2 : 0.0f; },
            [h](float v) {
              if (h) h->currentValue2 = v;
            },
            EndDis, Duration);
}

void FogLens::Update() {
  if (!isStart) return;
  auto& fog = eng::RenderSettings::Get();
  fog.fogStartDistance = currentValue;
  fog.fogEndDistance = currentValue2;
  if (fog.fogStartDistance == StartDis && fog.fogEndDistance == EndDis) isStart = false;
}

}  // namespace vireon
