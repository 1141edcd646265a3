#pragma once
// Shared materials by name, as scenes name them ("material": "Track"). A material lives while
// some renderer holds it: once a scene that used it is gone, the next scene builds it afresh
// from its own fields, so colour changes never leak from one level into the next.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/render/Material.h"

namespace eng {

class MaterialLibrary {
 public:
  static MaterialLibrary& Get();

  /// The live material of this name, or a new one (named `name`) made by `make`, which is
  /// called only then: most renderers of a level share a few materials.
  MaterialPtr Shared(const std::string& name, const std::function<Material()>& make);
  /// The live material of this name; null when none.
  MaterialPtr Find(const std::string& name) const;

 private:
  std::map<std::string, std::weak_ptr<Material>> materials_;
};

}  // namespace eng
