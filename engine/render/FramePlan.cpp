#include "engine/render/FramePlan.h"

#include <algorithm>
#include <unordered_map>

namespace eng {
namespace {

struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    // Gribb-Hartmann: rows of the view-projection matrix, clip space z in -w..w.
    glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (auto& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool Sees(const glm::vec3& c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

float MaxScale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                             glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

void FramePlan::Build(const DrawList& list, const CameraState& camera, float aspect,
                      const std::function<TextureId(const Material&)>& texture) {
  instances.clear();
  batches.clear();
  ui.clear();
  stats = {};
  view = camera.ViewMatrix();
  projection = camera.ProjectionMatrix(aspect);
  const Frustum frustum(projection * view);
  const MeshLibrary& library = MeshLibrary::Get();

  struct Group {
    MeshBatch batch;
    std::vector<uint32_t> items;
    float farthest = 0.0f;
  };
  std::vector<Group> groups;
  std::unordered_map<uint64_t, size_t> index;
  std::vector<float> depth(list.items.size(), 0.0f);

  for (uint32_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    const MeshData* mesh = library.data(item.mesh);
    if (!mesh) continue;
    const glm::vec3 centre(item.model[3]);
    if (!frustum.Sees(centre, mesh->boundingRadius * MaxScale(item.model))) {
      ++stats.culled;
      continue;
    }
    const TextureId tex = item.material ? texture(*item.material) : 0;
    const bool blended = item.material && item.material->transparent();
    // Colour travels per instance, so materials that differ only in colour share a draw.
    const uint64_t key = (uint64_t(uint32_t(item.mesh)) << 33) | (uint64_t(uint32_t(tex)) << 1) |
                         (blended ? 1u : 0u);
    auto [it, fresh] = index.try_emplace(key, groups.size());
    if (fresh) groups.push_back({{item.mesh, tex, blended, 0, 0}, {}, 0.0f});
    Group& g = groups[it->second];
    g.items.push_back(i);
    depth[i] = (view * glm::vec4(centre, 1.0f)).z;
    g.farthest = std::max(g.farthest, depth[i]);
    stats.triangles += mesh->indices.size() / 3;
  }

  // Opaque groups first in a stable order (fewer state changes); blended ones far to near.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.batch.transparent != b.batch.transparent) return !a.batch.transparent;
    if (a.batch.transparent) return a.farthest > b.farthest;
    if (a.batch.mesh != b.batch.mesh) return a.batch.mesh < b.batch.mesh;
    return a.batch.texture < b.batch.texture;
  });
  for (Group& g : groups) {
    if (g.batch.transparent)
      std::stable_sort(g.items.begin(), g.items.end(),
                       [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; });
    g.batch.first = static_cast<uint32_t>(instances.size());
    g.batch.count = static_cast<uint32_t>(g.items.size());
    for (uint32_t i : g.items) {
      const DrawItem& item = list.items[i];
      instances.push_back({item.model, item.material ? item.material->color() : colors::kWhite});
    }
    batches.push_back(g.batch);
  }

  for (uint32_t i = 0; i < list.ui.size(); ++i) {
    const UiQuad& q = list.ui[i];
    if (!ui.empty()) {
      UiBatch& last = ui.back();
      if (last.texture == q.texture && last.clip == q.clip &&
          (!q.clip || last.clipRect == q.clipRect)) {
        ++last.count;
        continue;
      }
    }
    ui.push_back({q.texture, q.clip, q.clipRect, i, 1});
  }

  stats.sceneBatches = static_cast<int>(batches.size());
  stats.uiBatches = static_cast<int>(ui.size());
  stats.instances = static_cast<int>(instances.size());
  stats.particles = static_cast<int>(list.particles.size());
  stats.drawCalls = stats.sceneBatches + stats.uiBatches + (list.particles.empty() ? 0 : 1);
}

}  // namespace eng
