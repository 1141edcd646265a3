#include "engine/render/FramePlan.h"

#include "engine/render/CullIndex.h"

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
                      const std::function<TextureId(const Material&)>& texture, uint32_t cover) {
  instances.clear();
  batches.clear();
  ui.clear();
  stats = {};
  view = camera.ViewMatrix();
  projection = camera.ProjectionMatrix(aspect);
  covered = cover < list.ui.size();
  if (covered) {
    // A full-screen panel or picture over the scene: on a software rasteriser drawing what it
    // hides cost most of such a frame.
    stats.covered = static_cast<int>(list.items.size() + cover);
    BuildUi(list, cover);
    return;
  }
  const Frustum frustum(projection * view);
  const MeshLibrary& library = MeshLibrary::Get();

  size_t groupCount = 0;
  index_.clear();
  // Neighbouring items mostly share mesh and material (a floor of tiles): remember the last
  // lookups instead of repeating them per item.
  MeshId lastMesh = kNoMesh;
  const MeshData* mesh = nullptr;
  bool haveMesh = false;
  const Material* lastMaterial = nullptr;
  bool haveMaterial = false;
  TextureId tex = 0;
  bool blended = false;
  uint64_t lastKey = 0;
  size_t lastGroup = size_t(-1);

  // True when the item is drawn (false: no mesh, or outside the view).
  auto consider = [&](uint32_t i) {
    const DrawItem& item = list.items[i];
    if (item.mesh != lastMesh || !haveMesh) {
      haveMesh = true;
      lastMesh = item.mesh;
      mesh = library.data(item.mesh);
    }
    if (!mesh) return false;
    const glm::vec3 centre(item.model[3]);
    if (!frustum.Sees(centre, mesh->boundingRadius * MaxScale(item.model))) {
      ++stats.culled;
      return false;
    }
    if (!haveMaterial || item.material != lastMaterial) {
      haveMaterial = true;
      lastMaterial = item.material;
      tex = item.material ? texture(*item.material) : 0;
      blended = item.material && item.material->transparent();
    }
    // Colour travels per instance, so materials that differ only in colour share a draw.
    const uint64_t key = (uint64_t(uint32_t(item.mesh)) << 33) | (uint64_t(uint32_t(tex)) << 1) |
                         (blended ? 1u : 0u);
    if (lastGroup == size_t(-1) || key != lastKey) {
      auto [it, fresh] = index_.try_emplace(key, groupCount);
      if (fresh) {
        if (groupCount == groups_.size()) groups_.emplace_back();
        Group& g = groups_[groupCount++];
        g.batch = {item.mesh, tex, blended, 0, 0};
        g.items.clear();
        g.farthest = 0.0f;
      }
      lastKey = key;
      lastGroup = it->second;
    }
    Group& g = groups_[lastGroup];
    const float depth = (view * glm::vec4(centre, 1.0f)).z;
    g.items.push_back({i, depth});
    g.farthest = std::max(g.farthest, depth);
    stats.triangles += mesh->indices.size() / 3;
    return true;
  };

  const uint32_t total = static_cast<uint32_t>(list.items.size());
  uint32_t from = 0;
  if (list.cull && list.cullCovers <= total) {
    // The tree names the covered items that may be in view; they are tested in list order,
    // exactly as a walk over every item would, so the plan is the same.
    // The tree's hits sorted, merged with the others (kept in slot order, so mostly sorted
    // already): no sort of the whole list every frame.
    candidates_.clear();
    list.cull->Query(frustum.planes, candidates_);
    if (list.cullSettled) list.cullSettled->Query(frustum.planes, candidates_);
    std::sort(candidates_.begin(), candidates_.end());
    const size_t hits = candidates_.size();
    if (list.cullOthers)
      for (uint32_t i : *list.cullOthers)
        if (i < list.cullCovers) candidates_.push_back(i);
    const auto mid = candidates_.begin() + long(hits);
    if (!std::is_sorted(mid, candidates_.end())) std::sort(mid, candidates_.end());
    if (hits > 0 && mid != candidates_.end()) {
      merged_.resize(candidates_.size());
      std::merge(candidates_.begin(), mid, mid, candidates_.end(), merged_.begin());
      candidates_.swap(merged_);
    }
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    const int culledBefore = stats.culled;
    uint32_t drawn = 0;
    for (uint32_t i : candidates_)
      if (i < list.cullCovers && consider(i)) ++drawn;
    // Covered items the tree left out were outside the view: count them as culled.
    stats.culled = culledBefore + int(list.cullLive > drawn ? list.cullLive - drawn : 0);
    from = list.cullCovers;
  }
  for (uint32_t i = from; i < total; ++i) consider(i);

  // Opaque groups first in a stable order (fewer state changes); blended ones far to near.
  order_.resize(groupCount);
  for (size_t k = 0; k < groupCount; ++k) order_[k] = k;
  std::stable_sort(order_.begin(), order_.end(), [&](size_t ia, size_t ib) {
    const Group& a = groups_[ia];
    const Group& b = groups_[ib];
    if (a.batch.transparent != b.batch.transparent) return !a.batch.transparent;
    if (a.batch.transparent) return a.farthest > b.farthest;
    if (a.batch.mesh != b.batch.mesh) return a.batch.mesh < b.batch.mesh;
    return a.batch.texture < b.batch.texture;
  });
  for (size_t k : order_) {
    Group& g = groups_[k];
    if (g.batch.transparent)
      std::stable_sort(g.items.begin(), g.items.end(),
                       [](const Member& a, const Member& b) { return a.depth > b.depth; });
    g.batch.first = static_cast<uint32_t>(instances.size());
    g.batch.count = static_cast<uint32_t>(g.items.size());
    for (const Member& m : g.items) {
      const DrawItem& item = list.items[m.item];
      instances.push_back({item.model, item.material ? item.material->color() : colors::kWhite});
    }
    batches.push_back(g.batch);
  }

  stats.sceneBatches = static_cast<int>(batches.size());
  stats.instances = static_cast<int>(instances.size());
  stats.particles = static_cast<int>(list.particles.size());
  BuildUi(list, 0);
}

void FramePlan::BuildUi(const DrawList& list, uint32_t from) {
  for (uint32_t i = from; i < list.ui.size(); ++i) {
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
  stats.uiBatches = static_cast<int>(ui.size());
  stats.drawCalls = stats.sceneBatches + stats.uiBatches + (stats.particles == 0 ? 0 : 1);
}

}  // namespace eng
