#pragma once
// Makes the camera on its own object render a depth texture too (the fog shaders read it).
#include "engine/core/Component.h"

namespace vireon {

class FixMobileDepth : public eng::Component {
  ENG_COMPONENT(FixMobileDepth)
 public:
  void Awake() override;
};

}  // namespace vireon
