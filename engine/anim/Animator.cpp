/*
 * Runs one named state per layer and poses the object from that state's clip. Play looks the state
 * up in the loaded set and copies what it needs into the layer; Update then advances each layer
 * and samples in layer order, so a later layer overwrites an earlier one on shared properties.
 */
#include "engine/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"

namespace eng {
namespace {
const std::string kNone;
}

void Animator::Fields(FieldList& f) {
  f("controller", controller)("speed", speed)("defaultState", defaultState);
}

void Animator::EnsureLoaded() {
  // Reload when a scene or code changed the field after the first load.
  if (loaded_ && loadedFrom_ == controller) return;
  loaded_ = true;
  loadedFrom_ = controller;
  set_ = AnimationSet::Load(controller);
  // Reloading puts every layer back to no state. One layer exists even when loading fails, so
  // Update and the getters need no special case.
  layers_.assign(set_ ? std::max<size_t>(set_->layers.size(), 1) : 1, Layer{});
}

void Animator::Awake() {
  EnsureLoaded();
  if (!defaultState.empty()) Play(defaultState, 0, 0);
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  EnsureLoaded();
  const AnimatorState* s = set_ ? set_->FindState(layer, state) : nullptr;
  if (!s) {
    log::Warn("Animator.Play: no state '{}' on layer {} of '{}'", state, layer,
              gameObject() ? gameObject()->name() : std::string());
    return false;
  }
  Layer& l = layers_.at(layer);
  l.state = s->name;
  l.clip = s->clip;
  l.stateSpeed = s->speed;
  // For a 2 s clip, 0.5 starts at 1 s.
  l.time = l.clip ? normalizedTime * l.clip->length : 0.0f;
  if (l.clip && gameObject()) l.clip->Sample(*gameObject(), l.time);
  return true;
}

void Animator::Update() {
  for (Layer& l : layers_) {
    if (!l.clip) continue;
    l.time += Time::deltaTime * speed * l.stateSpeed;
    l.clip->Sample(*gameObject(), l.time);
  }
}

const std::string& Animator::currentState(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return kNone;
  return layers_[layer].state;
}

float Animator::normalizedTime(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
  const Layer& l = layers_[layer];
  // Time is not wrapped here, so 3 s into a 2 s clip gives 1.5, looping or not.
  return l.clip && l.clip->length > 0 ? l.time / l.clip->length : 0.0f;
}

bool Animator::HasState(std::string_view state, int layer) const {
  return set_ && set_->FindState(layer, state);
}

}  // namespace eng
