#pragma once
// The level scene's own distance fog: written to the render settings when the scene is created,
// before the lenses first look at it. List it first in a level scene.
#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace vireon {

class SceneFog : public eng::Component {
  ENG_COMPONENT(SceneFog)
 public:
  bool fog = true;             ///< distance fog on
  float fogStartDistance = 0;  ///< view depth where fog begins, world units
  float fogEndDistance = 300;  ///< view depth where fog is complete, world units
  eng::Color fogColor{0.5f, 0.5f, 0.5f, 1};

  void Fields(eng::FieldList& f) override;
  void Awake() override;
};

}  // namespace vireon
