#pragma once
// A prop that flies from its place along AddPosition: again and again from the start when
// IsLoop, and once more each time something enters its volume.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace vireon {

class FlightProps : public eng::Component {
  ENG_COMPONENT(FlightProps)
 public:
  glm::vec3 AddPosition{0, 0, 0};  ///< flight offset from the starting local position
  bool IsLoop = true;              ///< fly again and again from creation on
  float duration = 0;              ///< seconds of one flight
  glm::vec3 pos{0, 0, 0};          ///< starting local position (taken at creation)

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  /// One flight from `pos`; a looping prop starts the next when it lands.
  void Fly();

 private:
  eng::Tween flight_;
};

}  // namespace vireon
