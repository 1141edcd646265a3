#pragma once
// The material an object draws with. `sharedMaterial` is the material as assigned, possibly
// used by many objects: changing it changes them all. `material` gives this object its own
// copy on first access and returns that copy from then on, so changes stay local.
#include "engine/render/Material.h"

namespace eng {

class MaterialSlot {
 public:
  MaterialSlot() = default;
  explicit MaterialSlot(MaterialPtr shared) : current_(std::move(shared)) {}

  /// The material drawn with (the object's own copy once `material()` made one). May be null.
  const MaterialPtr& sharedMaterial() const { return current_; }
  /// Assigns a material to share; drops this object's own copy.
  void SetSharedMaterial(MaterialPtr m) {
    current_ = std::move(m);
    ownsInstance_ = false;
  }
  /// This object's own material, copied from the shared one on first access (a default
  /// material when none is assigned).
  Material& material();
  /// Replaces this object's own material.
  void SetMaterial(MaterialPtr m) {
    current_ = std::move(m);
    ownsInstance_ = true;
  }
  bool hasInstance() const { return ownsInstance_; }

 private:
  MaterialPtr current_;
  bool ownsInstance_ = false;
};

}  // namespace eng
