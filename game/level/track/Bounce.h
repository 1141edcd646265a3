#pragma once
// A group of props hopping in place, each at its own pace. At most 60 hop; with more children
// the rest stand still (the last child always among them).
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace vireon {

class Bounce : public eng::Component {
  ENG_COMPONENT(Bounce)
 public:
  static constexpr int kMaxHopping = 60;

  float jumpPower = 1;  ///< hop height of each child, world units
  eng::Tween tween;     ///< the last hop loop started

  void Fields(eng::FieldList& f) override { f("jumpPower", jumpPower); }
  void Awake() override;
  /// Stops the loop held in `tween`.
  void OnDisable() override;
  /// Stops every hop: loops on a destroyed group would run on with nothing to move.
  void OnDestroy() override;

 private:
  std::vector<eng::Tween> hops_;
};

}  // namespace vireon
