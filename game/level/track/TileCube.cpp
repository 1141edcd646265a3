#include "game/level/track/TileCube.h"

#include <cfenv>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

namespace vireon {

int TileCube::CountFor(float s) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int>(std::nearbyint((s - 0.5f) / 1.5f));
}

void TileCube::Start() {
  const float s = transform()->localScale().x;
  const glm::vec3 p = transform()->position();
  int n = CountFor(s);
  if (n > kMaxPerSide) {
    // A mistyped scale would otherwise stall the scene load on millions of cubes.
    eng::log::Warn("TileCube '{}': scale {} asks for {} cubes a side; laying {}",
                   gameObject()->name(), s, n, kMaxPerSide);
    n = kMaxPerSide;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      eng::GameObject* cube = world().CreateObject("cube" + std::to_string(i) + std::to_string(j));
      cube->transform().SetPosition(glm::vec3(p.x - s / 2 + 0.5f + 1.5f * static_cast<float>(i), 0,
                                              p.z - s / 2 + 0.5f + 1.5f * static_cast<float>(j)));
      cube->AddComponent<eng::MeshRenderer>();
      cube->AddComponent<eng::BoxCollider>();
    }
  }
}

}  // namespace vireon
