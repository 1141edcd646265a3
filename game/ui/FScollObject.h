#pragma once
#include <glm/glm.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vireon {

/// The carousel's record of one page.
struct FScollObject {
  eng::Handle<eng::RectTransform> rectTransform;
  int countID = 0;                    ///< index in child order
  glm::vec2 postion{0.0f};            ///< where it is heading
  glm::vec2 lastpostion{0.0f};        ///< where it stood when the current snap began
  eng::Handle<eng::Text> levelName;   ///< the page's "LevelName" child
  eng::Handle<eng::Text> lvProgress;  ///< the page's "lvProgress" child
};

}  // namespace vireon
