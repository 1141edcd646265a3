/*
 * Turns the component's tunable fields into one particle burst at the object's position and hands
 * it to the current render system.
 */
#include "game/level/BurstEffect.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace vireon {

void BurstEffect::Fields(eng::FieldList& f) {
  f("count", count)("speed", speed)("upward", upward)("lifetime", lifetime)("size", size)(
      "color", color)("playCount", playCount);
}

void BurstEffect::Play() {
  // Counted before the render system check, so the count rises even when nothing is drawn.
  ++playCount;
  eng::RenderSystem* rs = eng::RenderSystem::Current();
  if (!rs) return;
  eng::ParticleBurst b;
  b.position = transform()->position();
  b.count = count;
  b.speed = speed;
  b.upward = upward;
  b.lifetime = lifetime;
  b.size = size;
  b.color = color;
  // Same colour with zero alpha, so particles fade out without shifting hue.
  b.endColor = eng::Color(color.r, color.g, color.b, 0.0f);
  rs->particles().Emit(b);
}

}  // namespace vireon
