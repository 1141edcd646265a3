/*
 * Exposes a scene's fog and light values as named fields and copies them into the shared
 * RenderSettings on Awake, so a component that wakes later overwrites an earlier one.
 */
#include "engine/render/SceneRenderSettings.h"

#include <glm/geometric.hpp>

#include "engine/render/RenderSettings.h"

namespace eng {

void SceneRenderSettings::Fields(FieldList& f) {
  f("fog", fog)("fogStartDistance", fogStartDistance)("fogEndDistance", fogEndDistance)(
      "fogColor", fogColor)("ambientColor", ambientColor)("lightColor", lightColor)(
      "lightDirection", lightDirection);
}

// The direction may have any length in the scene and is normalised here; a near-zero one is
// skipped because dividing by its length could give NaN.
void SceneRenderSettings::Awake() {
  auto& s = RenderSettings::Get();
  s.fog = fog;
  s.fogStartDistance = fogStartDistance;
  s.fogEndDistance = fogEndDistance;
  s.fogColor = fogColor;
  s.ambientColor = ambientColor;
  s.lightColor = lightColor;
  // A zero direction would light nothing; keep the default then.
  if (glm::length(lightDirection) > 1e-6f) s.lightDirection = glm::normalize(lightDirection);
}

}  // namespace eng
