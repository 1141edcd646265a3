#include "engine/render/CullIndex.h"

#include <algorithm>
#include <numeric>

namespace eng {
namespace {

constexpr uint32_t kLeafItems = 8;

}  // namespace

void CullIndex::Clear() {
  nodes_.clear();
  ids_.clear();
  bounds_.clear();
}

void CullIndex::Build(const std::vector<uint32_t>& ids, const std::vector<Sphere>& bounds) {
  Clear();
  ids_ = ids;
  bounds_ = bounds;
  if (ids_.empty()) return;
  nodes_.reserve(2 * (ids_.size() / kLeafItems + 1));
  nodes_.emplace_back();
  BuildRange(0, uint32_t(ids_.size()));
}

// Top-down median split on the longest axis of the centres: O(n log n), balanced whatever the
// order the items came in. Node 0 is the root; children are stored in pairs.
uint32_t CullIndex::BuildRange(uint32_t first, uint32_t count) {
  struct Task {
    uint32_t node, first, count;
  };
  std::vector<Task> tasks{{0, first, count}};
  std::vector<uint32_t> order(ids_.size());
  while (!tasks.empty()) {
    const Task t = tasks.back();
    tasks.pop_back();
    glm::vec3 lo(1e30f), hi(-1e30f), clo(1e30f), chi(-1e30f);
    for (uint32_t i = t.first; i < t.first + t.count; ++i) {
      const Sphere& s = bounds_[i];
      lo = glm::min(lo, s.centre - s.radius);
      hi = glm::max(hi, s.centre + s.radius);
      clo = glm::min(clo, s.centre);
      chi = glm::max(chi, s.centre);
    }
    nodes_[t.node].lo = lo;
    nodes_[t.node].hi = hi;
    if (t.count <= kLeafItems) {
      nodes_[t.node].first = t.first;
      nodes_[t.node].count = t.count;
      continue;
    }
    const glm::vec3 extent = chi - clo;
    const int axis =
        extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    // Sort a permutation of the range by centre along the axis, then apply it to both arrays.
    const uint32_t half = t.count / 2;
    std::iota(order.begin(), order.begin() + t.count, t.first);
    std::nth_element(
        order.begin(), order.begin() + half, order.begin() + t.count,
        [&](uint32_t a, uint32_t b) { return bounds_[a].centre[axis] < bounds_[b].centre[axis]; });
    std::vector<uint32_t> idTmp(t.count);
    std::vector<Sphere> boundTmp(t.count);
    for (uint32_t k = 0; k < t.count; ++k) {
      idTmp[k] = ids_[order[k]];
      boundTmp[k] = bounds_[order[k]];
    }
    std::copy(idTmp.begin(), idTmp.end(), ids_.begin() + t.first);
    std::copy(boundTmp.begin(), boundTmp.end(), bounds_.begin() + t.first);
    const uint32_t left = uint32_t(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[t.node].first = left;
    nodes_[t.node].count = 0;
    tasks.push_back({left, t.first, half});
    tasks.push_back({left + 1, t.first + half, t.count - half});
  }
  return 0;
}

void CullIndex::Query(const glm::vec4 (&planes)[6], std::vector<uint32_t>& out) const {
  if (nodes_.empty()) return;
  stack_.clear();
  stack_.push_back(0);
  while (!stack_.empty()) {
    const Node& n = nodes_[stack_.back()];
    stack_.pop_back();
    bool outside = false;
    for (const glm::vec4& p : planes) {
      // The box corner farthest along the plane's normal; if even it is behind the plane (by
      // more than rounding), so is everything in the box.
      const glm::vec3 far(p.x >= 0 ? n.hi.x : n.lo.x, p.y >= 0 ? n.hi.y : n.lo.y,
                          p.z >= 0 ? n.hi.z : n.lo.z);
      if (glm::dot(glm::vec3(p), far) + p.w < -1e-3f) {
        outside = true;
        break;
      }
    }
    if (outside) continue;
    if (n.count > 0) {
      out.insert(out.end(), ids_.begin() + n.first, ids_.begin() + n.first + n.count);
    } else {
      stack_.push_back(n.first);
      stack_.push_back(n.first + 1);
    }
  }
}

}  // namespace eng
