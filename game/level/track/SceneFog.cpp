/*
 * Copies its four fields to the shared render settings in Awake. FogLens later reads the distances
 * from there as the start of its glide.
 */
#include "game/level/track/SceneFog.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSettings.h"

namespace vireon {

void SceneFog::Fields(eng::FieldList& f) {
  f("fog", fog)("fogStartDistance", fogStartDistance)("fogEndDistance", fogEndDistance)("fogColor",
                                                                                        fogColor);
}

void SceneFog::Awake() {
  auto& s = eng::RenderSettings::Get();
  s.fog = fog;
  s.fogStartDistance = fogStartDistance;
  s.fogEndDistance = fogEndDistance;
  s.fogColor = fogColor;
}

}  // namespace vireon
