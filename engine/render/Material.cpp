/*
 * Copies a whole material and marks the copy by name.
 */
#include "engine/render/Material.h"

namespace eng {

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name_ = name_ + " (Instance)";
  return copy;
}

}  // namespace eng
