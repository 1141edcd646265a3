#include "engine/render/CameraState.h"

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

glm::mat4 CameraState::ViewMatrix() const {
  glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::inverse(world);
}

glm::mat4 CameraState::ProjectionMatrix(float aspect) const {
  // Left-handed view space maps straight onto GL clip space: no mirror, depth -1..1.
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

}  // namespace eng
