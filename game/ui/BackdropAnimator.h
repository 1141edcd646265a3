#pragma once
// The looping states of the menu backdrop's items: each state turns the item, bobs it up and
// down and breathes its scale. Play("Forest_loop") starts the state of that name.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "game/ui/UIBase.h"

namespace vireon {

class BackdropAnimator : public eng::Component, public IStatePlayer {
  ENG_COMPONENT(BackdropAnimator)
 public:
  struct State {
    std::string name;
    glm::vec3 spin{0.0f};  ///< degrees per second about each local axis
    float bob = 0.0f;      ///< world units up and down
    float period = 3.0f;   ///< seconds per bob
    float pulse = 0.0f;    ///< relative scale swing
  };
  std::vector<State> states;
  std::string playing;  ///< the state running now

  void Fields(eng::FieldList& f) override;
  bool Play(std::string_view state) override;
  void Update() override;

 private:
  glm::vec3 base_{0.0f};
  glm::vec3 baseScale_{1.0f};
  float t_ = 0;
  bool hasBase_ = false;
};

}  // namespace vireon
