#pragma once
// Lays a floor of plain unit cubes under a square piece: n x n cubes 1.5 apart, n from the
// piece's scale, named "cube" + i + j, at the root of the scene.
#include "engine/core/Component.h"

namespace vireon {

class TileCube : public eng::Component {
  ENG_COMPONENT(TileCube)
 public:
  static constexpr int kMaxPerSide = 64;  ///< larger scales are laid as this many a side

  /// Cubes per side for a piece of local scale x `s`: round((s - 0.5) / 1.5), halves to even.
  static int CountFor(float s);
  /// Builds the cubes once the scene is live.
  void Start() override;
};

}  // namespace vireon
