#pragma once
// Shared materials by name, as scenes name them ("material": "Track"). A material lives while
// some renderer holds it: once a scene that used it is gone, the next scene builds it afresh
// from its own fields, so colour changes never leak from one level into the next.
#include <map>
#include <memory>
#include <string>

#include "engine/render/Material.h"

namespace eng {

class MaterialLibrary {
 public:
  static MaterialLibrary& Get();

  /// The live material of this name, or a new one made from `prototype` (named `name`).
  MaterialPtr Shared(const std::string& name, const Material& prototype);
  /// The live material of this name; null when none.
  MaterialPtr Find(const std::string& name) const;

 private:
  std::map<std::string, std::weak_ptr<Material>> materials_;
};

}  // namespace eng
