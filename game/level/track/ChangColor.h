#pragma once
// A trigger volume that recolours its own object's material after a delay. It joins
// GameManager::ChangColorList when it starts, and `reset` puts the old colour back.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "game/level/TrackReset.h"

namespace vireon {

class ChangColor : public eng::Component, public TrackReset {
  ENG_COMPONENT(ChangColor)
 public:
  eng::Color newColor = eng::colors::kClear;  ///< target colour
  float Duration = 2;                         ///< seconds of the colour change
  float Delay = 0;                            ///< seconds before it starts
  eng::Color oldColor = eng::colors::kClear;  ///< the material's colour at creation
  eng::MaterialPtr material;                  ///< this object's own material instance

  void Fields(eng::FieldList& f) override;
  /// Takes the object's own material (an instance, not the shared one) and its colour.
  void Awake() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  /// Back to oldColor at once; a wait or tween under way carries on.
  void reset() override;
};

/// The four components' squared differences sum below 1e-10.
bool SameColor(const eng::Color& a, const eng::Color& b);

}  // namespace vireon
