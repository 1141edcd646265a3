/*
 * Clones the shared material on first access, leaving its other holders' material untouched.
 */
#include "engine/render/MaterialSlot.h"

namespace eng {

Material& MaterialSlot::material() {
  if (!ownsInstance_) {
    current_ = current_ ? current_->Clone() : std::make_shared<Material>("Default (Instance)");
    ownsInstance_ = true;
  }
  return *current_;
}

}  // namespace eng
