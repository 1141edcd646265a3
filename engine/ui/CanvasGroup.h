#pragma once
#include "engine/core/Component.h"

namespace eng {

/// Fades and gates a whole subtree: alpha multiplies every graphic under it, interactable
/// false turns off its buttons, blocksRaycasts false lets pointers through.
class CanvasGroup : public Component {
  ENG_COMPONENT(CanvasGroup)
 public:
  float alpha = 1.0f;  ///< 0 to 1
  bool interactable = true;
  bool blocksRaycasts = true;

  void Fields(FieldList& f) override {
    f("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts);
  }
};

/// Clips the graphics under it to its rectangle (scroll views, carousels).
class RectMask2D : public Component {
  ENG_COMPONENT(RectMask2D)
};

}  // namespace eng
