#pragma once
// A trigger volume that makes the follow camera jitter for two seconds.
#include "engine/core/Component.h"

namespace vireon {

class CameraController;

class ShakeLens : public eng::Component {
  ENG_COMPONENT(ShakeLens)
 public:
  static constexpr float kShakeSeconds = 2;

  float strength = 0.1f;                 ///< shake amplitude it sets, world units
  eng::Handle<CameraController> camera;  ///< the rig; taken from the session when first enabled

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  /// Restarts the two seconds (never adds to them) and sets the rig's amplitude.
  void OnTriggerEnter(eng::GameObject& other) override;

 private:
  bool enabledOnce_ = false;
};

}  // namespace vireon
