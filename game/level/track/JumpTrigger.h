#pragma once
// A jump pad: throws the line into the air, turning it first if it does not already head the
// way the pad expects.
#include "engine/core/Component.h"

namespace vireon {

class JumpTrigger : public eng::Component {
  ENG_COMPONENT(JumpTrigger)
 public:
  float JumpPower = 0;   ///< upward speed added to the line, world units per second
  float JumpRotate = 0;  ///< heading (degrees about the vertical) the line takes off with

  void Fields(eng::FieldList& f) override { f("JumpPower", JumpPower)("JumpRotate", JumpRotate); }
  /// Acts only for an object carrying a LineController.
  void OnTriggerEnter(eng::GameObject& other) override;
};

}  // namespace vireon
