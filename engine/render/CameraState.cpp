#include "engine/render/CameraState.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

glm::mat4 CameraState::ViewMatrix() const {
  glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::inverse(world);
}

glm::mat4 CameraState::ProjectionMatrix(float aspect) const {
  // Left-handed view space maps straight onto GL clip space: no mirror, depth -1..1.
  const glm::mat4 p = glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
  if (view == glm::vec4(0, 0, 1, 1)) return p;
  // That part of the whole view, stretched over the clip square: an off-centre frustum.
  const float w = std::max(view.z, 1e-4f), h = std::max(view.w, 1e-4f);
  const float cx = (view.x + w * 0.5f) * 2 - 1, cy = (view.y + h * 0.5f) * 2 - 1;
  const float sx = 1.0f / w, sy = 1.0f / h;
  glm::mat4 crop(1.0f);
  crop[0][0] = sx;
  crop[1][1] = sy;
  crop[3][0] = -sx * cx;
  crop[3][1] = -sy * cy;
  return crop * p;
}

glm::ivec4 CameraState::PixelRect(glm::ivec2 viewport) const {
  const glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
  const int x = int(std::lround(r.x * viewport.x)), y = int(std::lround(r.y * viewport.y));
  const int w = std::max(1, std::min(int(std::lround(r.z * viewport.x)), viewport.x - x));
  const int h = std::max(1, std::min(int(std::lround(r.w * viewport.y)), viewport.y - y));
  return {x, y, w, h};
}

}  // namespace eng
