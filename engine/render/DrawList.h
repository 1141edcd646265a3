#pragma once
// One frame's worth of things to draw, filled by the scene (or by hand) and read by a Renderer.
// Pointers in it must stay valid until Renderer::Render returns.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace eng {

struct DrawItem {
  MeshId mesh = kNoMesh;
  const Material* material = nullptr;  ///< Null draws white
  glm::mat4 model{1.0f};               ///< Local to world
};

/// A camera-facing square of the particle pass.
struct ParticleInstance {
  glm::vec3 position{0.0f};  ///< World centre
  float size = 0.1f;         ///< Edge length, world units
  Color color = colors::kWhite;
};

/// A quad of the 2D pass, in framebuffer pixels with the origin at the top left, y down.
struct UiQuad {
  glm::vec4 rect{0.0f};  ///< x, y, width, height (pixels)
  Color color = colors::kWhite;
  TextureId texture = 0;     ///< 0 draws the colour alone
  glm::vec4 uv{0, 0, 1, 1};  ///< u0, v0 (bottom), u1, v1 (top) in texture space
  bool clip = false;         ///< Restrict to `clipRect`
  glm::ivec4 clipRect{0};    ///< x, y, width, height (pixels, top-left origin)
};

class CullIndex;

struct DrawList {
  std::vector<DrawItem> items;
  /// Optional, kept by the scene: a tree over items that never move. Items before
  /// `cullCovers` are looked up through it (plus `cullOthers`, the covered ones not in the
  /// tree); items from `cullCovers` on are tested one by one. `cullLive` counts the covered
  /// items that have a mesh (for the culled figure). Without it every item is tested.
  const CullIndex* cull = nullptr;
  const CullIndex* cullSettled = nullptr;  ///< a second tree over covered items, as `cull`
  const std::vector<uint32_t>* cullOthers = nullptr;
  uint32_t cullCovers = 0;
  uint32_t cullLive = 0;
  std::vector<ParticleInstance> particles;
  std::vector<UiQuad> ui;  ///< Drawn in order, after the 3D scene

  void Add(MeshId mesh, const Material* material, const glm::mat4& model) {
    items.push_back({mesh, material, model});
  }
  void Clear() {
    items.clear();
    cull = nullptr;
    cullSettled = nullptr;
    cullOthers = nullptr;
    cullCovers = cullLive = 0;
    particles.clear();
    ui.clear();
  }
};

}  // namespace eng
