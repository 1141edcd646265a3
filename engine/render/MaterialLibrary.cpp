/*
 * Caches materials by name through weak pointers, so a material lives only as long as somebody
 * outside holds it.
 */
#include "engine/render/MaterialLibrary.h"

namespace eng {

MaterialLibrary& MaterialLibrary::Get() {
  static MaterialLibrary library;
  return library;
}

MaterialPtr MaterialLibrary::Shared(const std::string& name,
                                    const std::function<Material()>& make) {
  if (MaterialPtr live = Find(name)) return live;
  auto m = std::make_shared<Material>(make());
  m->SetName(name);
  // Also replaces an expired entry, which otherwise stays in the map.
  materials_[name] = m;
  return m;
}

MaterialPtr MaterialLibrary::Find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second.lock();
}

}  // namespace eng
