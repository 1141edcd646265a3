/*
 * Passes a component's requests to its GameObject and that object's World, which applies enabling
 * and runs the coroutines.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace eng {

Component::~Component() = default;

Transform* Component::transform() const {
  return &gameObject_->transform();
}
World& Component::world() const {
  return gameObject_->world();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // With no GameObject yet, only the flag changes.
  if (gameObject_) gameObject_->world().SetComponentEnabled(*this, on);
}

bool Component::isActiveAndEnabled() const {
  // Reads live_ rather than enabled_, so a component counts only once OnEnable has run.
  return live_ && !destroyed_ && gameObject_ && !gameObject_->isDestroyed();
}

int Component::StartCoroutine(Coroutine c) {
  if (!isActiveAndEnabled()) {
    log::Warn("StartCoroutine on inactive component {} of '{}' ignored", typeName(),
              gameObject_ ? gameObject_->name() : std::string());
    // The refused sequence never runs: its frame is destroyed with the parameter c.
    return 0;
  }
  return world().StartCoroutine(*this, std::move(c));
}

void Component::StopCoroutine(int id) {
  if (gameObject_) world().StopCoroutine(id);
}

void Component::StopAllCoroutines() {
  if (gameObject_) world().StopCoroutines(*this);
}

}  // namespace eng
