#pragma once
// A trigger volume that switches the fog and the sky to a new colour and glides the fog's
// start and end distances to new values. The demonstration line ("Line2") passes unseen.
#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace vireon {

class FogLens : public eng::Component {
  ENG_COMPONENT(FogLens)
 public:
  float Duration = 1;                         ///< seconds of the distance glide
  float StartDis = 50;                        ///< new fog start distance, world units
  float EndDis = 120;                         ///< new fog end distance, world units
  eng::Color newColor = eng::colors::kClear;  ///< new fog and background colour
  float currentValue = 0;                     ///< fog start distance being tweened
  float currentValue2 = 0;                    ///< fog end distance being tweened
  bool isStart = false;                       ///< writing the fog distances every frame

  void Fields(eng::FieldList& f) override;
  void OnTriggerEnter(eng::GameObject& other) override;
  /// Writes the tweened distances while isStart; stops once both sit exactly on target.
  void Update() override;
};

}  // namespace vireon
