#pragma once
// A loading ring: sweeps the fill of the image on its object round and round (grows clockwise,
// then shrinks away), in unscaled time so it keeps turning while the game is paused.
#include "engine/core/Component.h"

namespace vireon {

class FillSpinner : public eng::Component {
  ENG_COMPONENT(FillSpinner)
 public:
  float period = 1.2f;  ///< seconds per sweep

  void Fields(eng::FieldList& f) override { f("period", period); }
  void Update() override;

 private:
  float t_ = 0;
};

}  // namespace vireon
