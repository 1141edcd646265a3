#pragma once
// Colours are linear RGBA floats in 0..1, as glm vectors so they tween like any vector.
#include <glm/glm.hpp>

namespace eng {

using Color = glm::vec4;

namespace colors {
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};
}  // namespace colors

/// Colour from 0..255 bytes.
inline Color ColorFromBytes(int r, int g, int b, int a = 255) {
  return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

}  // namespace eng
