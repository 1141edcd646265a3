#pragma once
// What a camera contributes to a frame: where it is, how it projects and what it clears to.
// A camera looks along its own +Z with +Y up (left-handed world).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Color.h"

namespace eng {

/// Kinds of extra texture a camera renders (bit flags, combined with |).
enum DepthTextureMode : int { kDepthNone = 0, kDepthTexture = 1, kDepthNormals = 2 };

struct CameraState {
  glm::vec3 position{0.0f};                          ///< World position
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};        ///< World rotation
  float fieldOfView = 60.0f;                         ///< Vertical, degrees
  float nearClip = 0.3f;                             ///< World units
  float farClip = 1000.0f;                           ///< World units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< The sky: the clear colour
  int depthTextureMode = kDepthNone;                 ///< DepthTextureMode flags
  /// The part of the screen it draws into: x, y (from the bottom left), width, height, as
  /// shares of the screen; the rest keeps the clear colour.
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
  /// The part of its whole-screen view shown there, in the same shares: `rect` itself for a
  /// window onto the view, smaller to magnify.
  glm::vec4 view{0.0f, 0.0f, 1.0f, 1.0f};

  /// The rectangle in pixels of a `viewport`-sized screen (at least one pixel each way).
  glm::ivec4 PixelRect(glm::ivec2 viewport) const;

  /// World to view (view space: +X right, +Y up, +Z forward).
  glm::mat4 ViewMatrix() const;
  /// View to clip for a screen aspect (width / height), `view` stretched over the clip square.
  glm::mat4 ProjectionMatrix(float aspect) const;
};

}  // namespace eng
