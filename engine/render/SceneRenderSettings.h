#pragma once
// A scene's own lighting and fog, written into RenderSettings when the scene's objects wake:
// a level sets its starting fog and light here and its lenses change them from there.
// Scene fields: "fog", "fogStartDistance", "fogEndDistance", "fogColor", "ambientColor",
// "lightColor", "lightDirection".
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace eng {

class SceneRenderSettings : public Component {
  ENG_COMPONENT(SceneRenderSettings)
 public:
  bool fog = true;
  float fogStartDistance = 30.0f;  ///< world units of view depth
  float fogEndDistance = 120.0f;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  Color ambientColor{0.55f, 0.55f, 0.58f, 1.0f};
  Color lightColor{0.5f, 0.5f, 0.5f, 1.0f};
  glm::vec3 lightDirection{0.35f, -0.8f, 0.5f};

  void Fields(FieldList& f) override;
  /// Applies every field to RenderSettings::Get().
  void Awake() override;
};

}  // namespace eng
