#pragma once
// A scene camera: looks along its object's +Z. The main camera is the enabled one on an object
// tagged "MainCamera" (else the first enabled camera). Fields as scenes name them:
// "fieldOfView", "nearClipPlane", "farClipPlane", "backgroundColor", "depthTextureMode".
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/CameraState.h"

namespace eng {

class World;

class Camera : public Component {
  ENG_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;                         ///< Vertical, degrees
  float nearClipPlane = 0.3f;                        ///< World units
  float farClipPlane = 1000.0f;                      ///< World units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< The sky
  int depthTextureMode = kDepthNone;                 ///< DepthTextureMode flags; add with |=
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< screen share drawn into: x, y bottom left, w, h
  glm::vec4 view{0.0f, 0.0f, 1.0f, 1.0f};  ///< part of the screen-wide view shown in rect

  ~Camera() override { OnDisable(); }
  void Fields(FieldList& f) override;
  /// The camera as the renderer takes it (world pose included).
  CameraState state() const;

  /// The main camera of `world` (the current world by default); null when none is enabled.
  static Camera* main(const World* world = nullptr);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }
};

}  // namespace eng
