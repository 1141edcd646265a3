#pragma once
// A camera that follows an object smoothly from a fixed offset (the skin panel's
// demonstration line).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace vireon {

class CameraFollow : public eng::Component {
  ENG_COMPONENT(CameraFollow)
 public:
  eng::Handle<eng::Transform> Player;  ///< the followed object
  glm::vec3 AddPosition{0.0f};         ///< offset from it, world units
  float FollowSpeed = 1.2f;            ///< interpolation factor per second
  float DisSpeed = 1.2f;               ///< kept, not used
  eng::Handle<eng::Camera> MainCamera;
  bool Following = true;

  void Fields(eng::FieldList& f) override;
  void LateUpdate() override;
  /// Puts the camera at its offset from the player at once.
  void Snap();

  /// Spherical interpolation of two position vectors: the direction turns, the length blends.
  static glm::vec3 Slerp(glm::vec3 a, glm::vec3 b, float t);
};

}  // namespace vireon
