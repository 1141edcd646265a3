/*
 * Holds one process-wide map from type name to factory, filled by Register and read by the
 * lookups.
 */
#include "engine/core/ComponentRegistry.h"

namespace eng {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(const std::string& name, Factory factory) {
  // A repeated name replaces the factory in place, so a pointer from Find then reaches the new
  // one.
  factories_[name] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second();
}

const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, f] : factories_) out.push_back(name);
  return out;
}

}  // namespace eng
