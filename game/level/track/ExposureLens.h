#pragma once
// A trigger volume that flashes the view into one colour: the fog closes in to nothing, holds,
// and opens out again to the distances seen when the lens was first enabled. With
// StartDuration <= 0 only the sky (and then the fog) changes colour. "Line2" passes unseen.
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"

namespace vireon {

class ExposureLens : public eng::Component {
  ENG_COMPONENT(ExposureLens)
 public:
  float StartDuration = 1;  ///< seconds for the fog to close in; <= 0: colour-only variant
  float MidDuration = 3;    ///< seconds the closed fog is held
  float EndDuration = 1;    ///< seconds for the fog to reopen, and of each colour tween
  float AddEndDis = 0;      ///< added to the first-seen fog end distance when reopening
  eng::Color newColor = eng::colors::kClear;  ///< colour of the flash
  bool RecoverColot = false;                  ///< sky back to the first-seen fog colour at the end
  bool IsExposure = false;                    ///< writing the fog every frame
  float currentValue = 0;                     ///< fog start distance being tweened
  float currentValue2 = 0;                    ///< fog end distance being tweened
  float targetValue = 0;                      ///< start distance to reopen to
  float targetValue2 = 0;                     ///< end distance (plus AddEndDis) to reopen to
  eng::Color targetValue3 = eng::colors::kClear;  ///< fog colour when first enabled
  eng::Handle<eng::Camera> camera;  ///< the rig's MainCamera, taken when first enabled

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  /// While IsExposure: the tweened distances to the fog, the sky colour to the fog colour.
  void Update() override;

 private:
  eng::Camera* Cam();
  void WriteFog();
  void Finish();
  bool enabledOnce_ = false;
};

}  // namespace vireon
