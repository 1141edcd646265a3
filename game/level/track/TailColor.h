#pragma once
// A trigger volume that recolours the plain line and its tail (skin 0 only). The materials are
// shared, so tail segments already laid change with them.
#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace vireon {

class TailColor : public eng::Component {
  ENG_COMPONENT(TailColor)
 public:
  static constexpr float kSeconds = 0.5f;

  eng::Color color = eng::colors::kClear;  ///< new colour of the line and its tail

  void Fields(eng::FieldList& f) override { f("color", color); }
  void OnTriggerEnter(eng::GameObject& other) override;
};

}  // namespace vireon
