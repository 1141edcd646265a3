#include "game/level/track/TrackRandom.h"

#include "engine/core/GameObject.h"

#include <random>

#include <glm/geometric.hpp>

namespace vireon {
namespace {

struct Source {
  uint32_t seed = TrackRandom::kDefaultSeed;
  std::mt19937 engine{TrackRandom::kDefaultSeed};
};

Source& Get() {
  static Source s;
  return s;
}

// Our own mapping from engine words to numbers: the standard distributions differ between
// library versions, and a seed must give the same run everywhere.
double Unit() {
  return Get().engine() / 4294967296.0;  // [0, 1)
}

}  // namespace

void TrackRandom::Seed(uint32_t seed) {
  Get().seed = seed;
  Get().engine.seed(seed);
}

uint32_t TrackRandom::seed() {
  return Get().seed;
}

int TrackRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const double span = static_cast<double>(maxExclusive) - minInclusive;
  return minInclusive + static_cast<int>(Unit() * span);
}

float TrackRandom::Range(float min, float max) {
  return static_cast<float>(min + (static_cast<double>(max) - min) * Unit());
}

glm::vec3 TrackRandom::InsideUnitSphere() {
  // Rejection keeps the density uniform; the loop ends after ~1.9 tries on average.
  for (;;) {
    glm::vec3 p(Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace vireon
