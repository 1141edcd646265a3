#pragma once
// A level-sized scene made in code for the render benchmark and screenshots: a zig-zag track
// of tiles in a few materials, walls and decorations beside it, the line's head and its tail.
#include <memory>
#include <vector>

#include "engine/render/CameraState.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"

namespace bench {

struct LevelScene {
  std::vector<std::shared_ptr<eng::Material>> materials;
  std::vector<eng::DrawItem> statics;  ///< Tiles, walls, decorations
  std::vector<glm::vec3> path;         ///< Centre line of the track, one point per tile
  eng::ParticleSystem particles;

  /// Builds about `tiles` track tiles plus walls and decorations.
  explicit LevelScene(int tiles = 3000);
  /// Fills `list` for time `t` seconds (the line moves along the path); returns the camera.
  eng::CameraState Frame(float t, eng::DrawList& list);
};

}  // namespace bench
