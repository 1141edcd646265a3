/*
 * Keeps one list of enabled cameras, shared by all worlds, from which the main camera is picked,
 * and copies a camera's fields and world pose into a CameraState for drawing.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {
namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

void Camera::Fields(FieldList& f) {
  f("fieldOfView", fieldOfView)("nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane)(
      "backgroundColor", backgroundColor)("depthTextureMode", depthTextureMode)("rect", rect)(
      "view", view);
}

CameraState Camera::state() const {
  CameraState s;
  s.position = transform()->position();
  s.rotation = transform()->rotation();
  s.fieldOfView = fieldOfView;
  s.nearClip = nearClipPlane;
  s.farClip = farClipPlane;
  s.backgroundColor = backgroundColor;
  s.depthTextureMode = depthTextureMode;
  s.rect = rect;
  s.view = view;
  return s;
}

Camera* Camera::main(const World* world) {
  if (!world) world = World::Current();
  Camera* fallback = nullptr;
  for (Camera* c : Enabled()) {
    if (&c->world() != world) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    // The list is in enabling order, so without a tagged camera the earliest enabled one of this
    // world wins.
    if (!fallback) fallback = c;
  }
  return fallback;
}

void Camera::OnEnable() {
  Enabled().push_back(this);
}

void Camera::OnDisable() {
  // Erasing an absent pointer does nothing, so OnDisable, OnDestroy and the destructor may all
  // run; a pointer left behind would dangle.
  std::erase(Enabled(), this);
}

}  // namespace eng
