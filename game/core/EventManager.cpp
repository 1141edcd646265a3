#include "game/core/EventManager.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace vireon::detail {

bool OwnerAlive(const eng::Component* owner) {
  // Destroy takes effect at the end of the frame; from the call on, the owner counts as gone.
  return owner && !owner->isDestroyed() &&
         !(owner->gameObject() && owner->gameObject()->isDestroyed());
}

}  // namespace vireon::detail
