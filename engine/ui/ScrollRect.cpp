/*
 * Turns drags, wheel notches and leftover velocity into offsets on the content's local position.
 * Each offset passes through MoveContent, which drops the axes that do not scroll. Drag, wheel and
 * inertia then call Clamp, which pulls the content back to the viewport's edge. OnDrag builds up
 * velocity_, and LateUpdate spends it once OnEndDrag has cleared dragging_.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace eng {

void ScrollRect::Fields(FieldList& f) {
  f("content", content)("horizontal", horizontal)("vertical", vertical)("wheelStep", wheelStep);
  f("movementType", movementType)("inertia", inertia)("decelerationRate", decelerationRate);
}

// Scale 2 gives 0.5 units per pixel. The x scale serves both axes, and a zero or negative scale
// falls back to 1.
float ScrollRect::UnitsPerPixel() const {
  const float s = transform()->lossyScale().x;
  return s > 0 ? 1.0f / s : 1.0f;
}

// Maps the content's own rectangle through its local scale and position; rotation is ignored.
// Position 10, left edge -50 and scale 2 put the left edge at -90.
UiRect ScrollRect::ContentBounds() {
  RectTransform* c = content.get();
  if (!c) return {0, 0, 0, 0};
  const UiRect r = c->rect();
  const glm::vec3 p = c->transform()->localPosition();
  const glm::vec3 s = c->transform()->localScale();
  return {p.x + r.x * s.x, p.y + r.y * s.y, r.z * s.x, r.w * s.y};
}

glm::vec2 ScrollRect::normalizedPosition() {
  auto* self = GetComponent<RectTransform>();
  if (!self || !content.get()) return {0, 0};
  const UiRect view = self->rect(), b = ContentBounds();
  // View 0 to 100 over content from -50, 300 wide: room is 200, so the result is 50 / 200 = 0.25.
  // Content that fits gives 0, which also avoids dividing by zero.
  auto axis = [](float viewMin, float viewSize, float min, float size) {
    const float room = size - viewSize;
    return room <= 0 ? 0.0f : (viewMin - min) / room;
  };
  return {axis(view.x, view.z, b.x, b.z), axis(view.y, view.w, b.y, b.w)};
}

void ScrollRect::SetNormalizedPosition(glm::vec2 n) {
  auto* self = GetComponent<RectTransform>();
  if (!self || !content.get()) return;
  const UiRect view = self->rect(), b = ContentBounds();
  glm::vec2 d{0, 0};
  // The inverse of normalizedPosition; an axis whose content fits stays put. Values outside 0 to 1
  // are not limited here.
  if (b.z > view.z) d.x = (view.x - n.x * (b.z - view.z)) - b.x;
  if (b.w > view.w) d.y = (view.y - n.y * (b.w - view.w)) - b.y;
  MoveContent(d);
}

void ScrollRect::MoveContent(glm::vec2 d) {
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  Transform* t = content.get()->transform();
  t->SetLocalPosition(t->localPosition() + glm::vec3(d, 0));
}

void ScrollRect::Clamp() {
  if (movementType != Clamped) return;
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  const UiRect view = self->rect(), b = ContentBounds();
  auto fix = [](float viewMin, float viewSize, float min, float size) {
    const float viewMax = viewMin + viewSize, max = min + size;
    // Larger content covers the view; smaller content stays inside it.
    if (size > viewSize)
      return min > viewMin ? viewMin - min : (max < viewMax ? viewMax - max : 0.0f);
    return min < viewMin ? viewMin - min : (max > viewMax ? viewMax - max : 0.0f);
  };
  // With a view of 0 to 100 and content 300 wide, a left edge at 20 gives -20, and one at -250
  // (right edge 50) gives +50. Only the corrected axis loses its velocity.
  const glm::vec2 d{fix(view.x, view.z, b.x, b.z), fix(view.y, view.w, b.y, b.w)};
  if (d.x != 0) velocity_.x = 0;
  if (d.y != 0) velocity_.y = 0;
  MoveContent(d);
}

void ScrollRect::Scroll(float notches) {
  if (!content.get() || notches == 0) return;
  velocity_ = {0, 0};
  // Turning the wheel away moves the content up, as dragging it up would.
  const float d = notches * wheelStep;
  MoveContent(vertical ? glm::vec2(0, d) : glm::vec2(-d, 0));
  Clamp();
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
  velocity_ = {0, 0};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  // Screen y grows downward; canvas y grows upward.
  const glm::vec2 d = glm::vec2(e.delta.x, -e.delta.y) * UnitsPerPixel();
  MoveContent(d);
  Clamp();
  const float dt = Time::unscaledDeltaTime;
  // Averaging smooths uneven events: from rest, a steady 600 units per second reads 300, 450, then
  // 525.
  if (dt > 0) velocity_ = glm::mix(velocity_, d / dt, 0.5f);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::LateUpdate() {
  if (dragging_ || !content.get()) return;
  const float dt = Time::unscaledDeltaTime;
  if (!inertia) velocity_ = {0, 0};
  if (glm::length(velocity_) < 1.0f) {
    velocity_ = {0, 0};
    return;
  }
  MoveContent(velocity_ * dt);
  // Raising the rate to dt makes the decay independent of frame rate: two half-second steps
  // multiply to the same 0.135 as one full second.
  velocity_ *= std::pow(decelerationRate, dt);
  Clamp();
}

}  // namespace eng
