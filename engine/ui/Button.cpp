/*
 * Pointer events set the hover and press flags or call Press, and Update fades the graphic towards
 * the tint those flags select. IsInteractable gates both the tint and the click.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiHandlerHost.h"

namespace eng {

void Button::Fields(FieldList& f) {
  f("interactable", interactable)("transition", transition)("targetGraphic", targetGraphic);
  f("normalColor", normalColor)("highlightedColor", highlightedColor);
  f("pressedColor", pressedColor)("disabledColor", disabledColor)("fadeDuration", fadeDuration);
  f("onClick", onClick);
}

void Button::Awake() {
  if (!targetGraphic.get()) targetGraphic = GetComponent<Graphic>();
  tint_ = TargetTint();
  if (Graphic* g = graphic()) g->tint = tint_;
}

Graphic* Button::graphic() const {
  return transition == ColorTint ? targetGraphic.get() : nullptr;
}

bool Button::IsInteractable() const {
  if (!interactable) return false;
  // Only the group pointers are cached; their interactable flags are read on each call, so
  // toggling a group needs no tree change.
  if (groupsTree_ != GameObject::treeVersion()) {
    groupsTree_ = GameObject::treeVersion();
    groups_.clear();
    for (const Transform* t = transform(); t; t = t->parent())
      if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) groups_.push_back(g);
  }
  for (const CanvasGroup* g : groups_)
    if (!g->interactable) return false;
  return true;
}

glm::vec4 Button::TargetTint() const {
  // Order is priority: disabled hides pressed, and pressed hides hovered.
  if (!IsInteractable()) return disabledColor;
  if (pressed_) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

void Button::Update() {
  Graphic* g = graphic();
  if (!g) return;
  const glm::vec4 target = TargetTint();
  if (tint_ == target) {
    g->tint = tint_;
    return;
  }
  const float step = fadeDuration > 0 ? Time::unscaledDeltaTime / fadeDuration : 1.0f;
  const glm::vec4 d = target - tint_;
  // The largest channel difference sets the pace, so fadeDuration is the time for a change of 1.0.
  // With 0.1 s and a 0.02 s frame, step is 0.2, and a change of 0.22 takes two frames.
  const float len = std::max({std::abs(d.r), std::abs(d.g), std::abs(d.b), std::abs(d.a)});
  // Landing exactly on target lets the equality test above succeed next frame.
  tint_ = len <= step ? target : tint_ + d * (step / len);
  g->tint = tint_;
}

void Button::OnDisable() {
  // Clears the flags and skips the fade, so the button does not come back looking pressed.
  pressed_ = hovered_ = false;
  tint_ = TargetTint();
  if (Graphic* g = graphic()) g->tint = tint_;
}

int Button::AddListener(std::function<void()> fn) {
  listeners_.emplace_back(nextListener_, std::move(fn));
  // Ids only count up, so removing a listener does not free its id for a later one.
  return nextListener_++;
}

void Button::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::Press() {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  // Copies: a listener may hide the panel or rebind the button.
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners) fn();
  // Copied after the listeners have run, so a change they make to onClick counts for this click.
  const auto names = onClick;
  for (const std::string& entry : names) {
    // Splits at the first colon: "open:a:b" gives name "open" and argument "a:b".
    const size_t colon = entry.find(':');
    const std::string name = entry.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : entry.substr(colon + 1);
    bool done = false;
    // Climbs from the button towards the root and stops at the first host whose InvokeHandler
    // returns true.
    for (Transform* t = transform(); t && !done; t = t->parent())
      for (auto& c : t->gameObject().components())
        if (auto* host = dynamic_cast<UiHandlerHost*>(c.get()); host && !c->isDestroyed())
          if ((done = host->InvokeHandler(name, arg))) break;
    if (!done && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      warned_.push_back(name);
      log::Warn("Button '{}': no handler named '{}' on it or above it", gameObject()->name(), name);
    }
  }
}

void Button::OnPointerDown(PointerEventData&) {
  pressed_ = IsInteractable();
}
void Button::OnPointerUp(PointerEventData&) {
  pressed_ = false;
}
void Button::OnPointerClick(PointerEventData&) {
  Press();
}
void Button::OnPointerEnter(PointerEventData&) {
  // Recorded even while not interactable, so the highlight can show once interaction returns.
  hovered_ = true;
}
void Button::OnPointerExit(PointerEventData&) {
  hovered_ = false;
}

}  // namespace eng
