#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

/// Component types by the name scene files use. Each room registers its types at start
/// (e.g. RegisterRenderComponents()), so loading never depends on link order.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  static ComponentRegistry& Get();

  template <class T>
  void Register() {
    Register(T::kTypeName, [] { return std::make_unique<T>(); });
  }
  void Register(const std::string& name, Factory factory);
  bool Has(const std::string& name) const { return factories_.count(name) != 0; }
  /// nullptr if the name is unknown.
  std::unique_ptr<Component> Create(const std::string& name) const;
  /// The factory of a type, nullptr if the name is unknown. Stays valid while the type is
  /// registered.
  const Factory* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace eng
