/*
 * Poses a backdrop item each frame from the state named by playing. Play selects a state by name
 * and rewinds the clock; Update computes the pose from that clock and a base position and scale
 * captured on its first active run, so offsets do not pile up.
 */
#include "game/ui/BackdropAnimator.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace vireon {

void BackdropAnimator::Fields(eng::FieldList& f) {
  f.List("states", states, [](eng::FieldList& l, State& s) {
    l("name", s.name)("spin", s.spin)("bob", s.bob)("period", s.period)("pulse", s.pulse);
  });
  f("playing", playing);
}

bool BackdropAnimator::Play(std::string_view state) {
  for (const State& s : states)
    if (s.name == state) {
      playing = s.name;
      t_ = 0;
      return true;
    }
  return false;
}

void BackdropAnimator::Update() {
  const State* s = nullptr;
  for (const State& x : states)
    if (x.name == playing) s = &x;
  if (!s) return;
  eng::Transform& t = *transform();
  // The first child carries the model, so the carousel may scale the item itself.
  eng::Transform* model = t.childCount() > 0 ? t.GetChild(0) : &t;
  if (!hasBase_) {
    base_ = model->localPosition();
    baseScale_ = model->localScale();
    hasBase_ = true;
  }
  t_ += eng::Time::deltaTime;
  // With period 3, 0.75 s gives a quarter turn, the top of the bob. A period of 0 holds position
  // and scale; the scale runs at twice the bob's rate.
  const float phase = s->period > 0 ? t_ / s->period * glm::two_pi<float>() : 0.0f;
  model->SetLocalPosition(base_ + glm::vec3(0, std::sin(phase) * s->bob, 0));
  model->SetLocalScale(baseScale_ * (1.0f + std::sin(phase * 2.0f) * s->pulse));
  if (s->spin != glm::vec3(0.0f)) model->SetLocalEulerAngles(s->spin * t_);
}

}  // namespace vireon
