#pragma once
// Pointer events of the user interface, sent by UiSystem to the components of the object hit
// and its ancestors (the nearest object with a handler of that kind gets it). Positions are
// framebuffer pixels with the origin at the top left, as Input reports them.
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace eng {

class GameObject;

struct PointerEventData {
  glm::vec2 position{0.0f};       ///< where the pointer is now
  glm::vec2 delta{0.0f};          ///< movement since the last event, pixels
  glm::vec2 pressPosition{0.0f};  ///< where it went down
  bool dragging = false;
  Handle<GameObject> pointerPress;  ///< the object that took the press
  Handle<GameObject> hit;           ///< the object under the pointer
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace eng
