#pragma once
// Small CPU particles for pickup bursts and landing puffs: each burst throws camera-facing
// squares out of a point; they fly, fall, shrink and fade. Deterministic for a given seed, so
// headless runs repeat exactly.
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace eng {

struct ParticleBurst {
  glm::vec3 position{0.0f};  ///< World origin of the burst
  int count = 16;
  float speed = 3.0f;        ///< Initial speed, world units per second
  float speedJitter = 0.5f;  ///< Share of speed randomised (0..1)
  float upward = 0.0f;       ///< 0 throws in all directions, 1 only upward (a puff)
  float lifetime = 0.6f;     ///< Seconds
  float size = 0.25f;        ///< Start edge length, world units
  float endSize = 0.0f;      ///< Edge length at the end of life
  Color color = colors::kWhite;
  Color endColor{1, 1, 1, 0};
  float gravity = -9.8f;  ///< World units per second squared along Y
  float drag = 1.5f;      ///< Velocity lost per second (fraction)
};

class ParticleSystem {
 public:
  explicit ParticleSystem(uint32_t seed = 12345u) : rng_(seed ? seed : 1u) {}

  /// Throws out a burst now.
  void Emit(const ParticleBurst& burst);
  /// Advances every particle by `dt` seconds and removes the dead ones.
  void Update(float dt);
  /// Appends the living particles to a frame.
  void AppendTo(DrawList& list) const;

  size_t alive() const { return particles_.size(); }
  void Clear() { particles_.clear(); }

 private:
  struct Particle {
    glm::vec3 position, velocity;
    float age, lifetime, size, endSize, gravity, drag;
    Color color, endColor;
  };
  float Random01();

  std::vector<Particle> particles_;
  uint32_t rng_;
};

}  // namespace eng
