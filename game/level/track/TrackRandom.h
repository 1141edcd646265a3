#pragma once
// The one random source of the track: hopping props, drifting props and the camera shake draw
// from it, so a headless run started with the same seed repeats exactly.
#include <cstdint>

#include <glm/vec3.hpp>

namespace vireon {

class TrackRandom {
 public:
  static constexpr uint32_t kDefaultSeed = 20261223u;

  /// Restarts the sequence (the driver's `seed N`; tests).
  static void Seed(uint32_t seed);
  static uint32_t seed();
  /// Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// Uniform in [min, max).
  static float Range(float min, float max);
  /// A point uniformly inside the unit sphere.
  static glm::vec3 InsideUnitSphere();
};

}  // namespace vireon
