#pragma once
// A prop that drifts up and down forever, starting after a random 0, 1 or 2 seconds.
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace vireon {

class CloudProps : public eng::Component {
  ENG_COMPONENT(CloudProps)
 public:
  static constexpr float kHalfCycle = 2;  ///< seconds up, and seconds down

  float Range = 1;  ///< height of the drift, world units

  void Fields(eng::FieldList& f) override { f("Range", Range); }
  void Awake() override;
  void OnDestroy() override { drift_.Kill(false); }

  /// Seconds waited before the drift began.
  int startDelay() const { return startDelay_; }

 private:
  eng::Tween drift_;
  int startDelay_ = 0;
};

}  // namespace vireon
