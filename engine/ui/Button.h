#pragma once
// A pressable control: tints its target graphic (normal, highlighted, pressed, disabled) and
// on a click calls its C++ listeners and the handlers named in "onClick" (see UiHandlerHost).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class CanvasGroup;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
  ENG_COMPONENT(Button)
 public:
  enum Transition : int { None = 0, ColorTint = 1 };
  bool interactable = true;
  int transition = ColorTint;
  Handle<Graphic> targetGraphic;  ///< default: the first graphic on the button's object
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float fadeDuration = 0.1f;         ///< seconds, unscaled
  std::vector<std::string> onClick;  ///< handler names, "name" or "name:argument"

  void Fields(FieldList& f) override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

  /// interactable, and no canvas group above turns interaction off.
  bool IsInteractable() const;
  /// Adds a listener called on every click; returns an id for RemoveListener.
  int AddListener(std::function<void()> fn);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  /// Runs the click: listeners, then the named handlers. Does nothing when not interactable.
  void Press();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 private:
  glm::vec4 TargetTint() const;
  Graphic* graphic() const;

  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
  bool pressed_ = false, hovered_ = false;
  glm::vec4 tint_{1.0f};
  std::vector<std::string> warned_;
  // The canvas groups on this object and above (the first of each object), asked every frame:
  // found again only when the tree changes.
  mutable std::vector<const CanvasGroup*> groups_;
  mutable uint64_t groupsTree_ = ~uint64_t(0);
};

}  // namespace eng
