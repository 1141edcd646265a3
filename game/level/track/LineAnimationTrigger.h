#pragma once
// Starts the demonstration line when the player's line passes, and stops (and may hide) it
// when the demonstration line itself arrives.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace vireon {

class LineAnimation;

class LineAnimationTrigger : public eng::Component {
  ENG_COMPONENT(LineAnimationTrigger)
 public:
  eng::Handle<vireon::LineAnimation> LineAnimation;  ///< the demonstration line it controls (scene)
  glm::vec3 LineDir{0, 0, 0};  ///< zero: start heading (0, 0, 0); anything else (0, 90, 0)
  bool HideLine = false;       ///< hide the demonstration line when it arrives here

  void Fields(eng::FieldList& f) override;
  void OnTriggerEnter(eng::GameObject& other) override;
};

}  // namespace vireon
