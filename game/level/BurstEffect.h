#pragma once
// A particle burst on a scene object: pickups and landing puffs carry one on a child and play
// it when they fire. The particles go to the running render system (none in bare tests).
#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace vireon {

class BurstEffect : public eng::Component {
  ENG_COMPONENT(BurstEffect)
 public:
  int count = 16;         ///< particles per burst
  float speed = 3.0f;     ///< world units per second
  float upward = 0.0f;    ///< 0 all directions, 1 only up
  float lifetime = 0.6f;  ///< seconds
  float size = 0.25f;     ///< world units
  eng::Color color = eng::colors::kWhite;
  int playCount = 0;  ///< bursts played so far (dumps and tests)

  void Fields(eng::FieldList& f) override;
  /// Throws one burst out of the object's world position.
  void Play();
};

}  // namespace vireon
