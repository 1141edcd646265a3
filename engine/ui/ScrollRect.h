#pragma once
// A scroll view: its own rectangle is the viewport, `content` (a child) moves under the drag,
// keeps moving with inertia after release and stays inside the viewport when clamped.
#include <glm/glm.hpp>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerDownHandler {
  ENG_COMPONENT(ScrollRect)
 public:
  enum MovementType : int { Unrestricted = 0, Clamped = 2 };
  Handle<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  int movementType = Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  ///< velocity kept after one second

  void Fields(FieldList& f) override;
  void LateUpdate() override;

  /// 0 shows the content's left (bottom) edge, 1 its right (top) edge.
  glm::vec2 normalizedPosition();
  void SetNormalizedPosition(glm::vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, normalizedPosition().y});
  }
  void SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
  }
  /// The mouse wheel: `notches` away from the player show what lies further down (or to the
  /// right when the view scrolls only sideways).
  void Scroll(float notches);
  float wheelStep = 80.0f;  ///< canvas units per wheel notch

  /// Ends the inertia at once.
  void StopMovement() { velocity_ = {0, 0}; }
  glm::vec2 velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }

  void OnPointerDown(PointerEventData& e) override { StopMovement(); }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  /// Content bounds in this object's local space.
  UiRect ContentBounds();
  void MoveContent(glm::vec2 delta);
  void Clamp();
  float UnitsPerPixel() const;

  glm::vec2 velocity_{0.0f};
  bool dragging_ = false;
};

}  // namespace eng
