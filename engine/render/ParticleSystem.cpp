/*
 * Simulates bursts of particles: Emit draws random directions, speeds and lifetimes, Update moves
 * and ages them, and AppendTo blends size and colour by age into the draw list.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace eng {

// The state must not be zero, since xorshift would then stay at zero; the constructor turns seed 0
// into 1.
float ParticleSystem::Random01() {
  // xorshift32: cheap and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, just under 1.
  return (rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(const ParticleBurst& b) {
  for (int i = 0; i < b.count; ++i) {
    // Uniform direction on the sphere, bent upward by `upward`.
    float z = Random01() * 2.0f - 1.0f;
    float a = Random01() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    glm::vec3 dir(r * std::cos(a), z, r * std::sin(a));
    dir.y = glm::mix(dir.y, std::abs(dir.y), b.upward);
    float speed = b.speed * (1.0f - b.speedJitter * Random01());
    particles_.push_back({b.position, dir * speed, 0.0f, b.lifetime * (0.75f + 0.25f * Random01()),
                          b.size, b.endSize, b.gravity, b.drag, b.color, b.endColor});
  }
}

void ParticleSystem::Update(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y += p.gravity * dt;
    // Without the floor, drag 1.5 and a step of 1 s would give -0.5 and reverse the flight.
    p.velocity *= std::max(0.0f, 1.0f - p.drag * dt);
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::AppendTo(DrawList& list) const {
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    list.particles.push_back(
        {p.position, glm::mix(p.size, p.endSize, t), glm::mix(p.color, p.endColor, t)});
  }
}

}  // namespace eng
