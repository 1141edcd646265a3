#pragma once
// A bounding-volume tree over the draw items that do not move (a level's floor, walls and
// props), built once per scene, so a frame finds what the camera sees without testing every
// item: the cost follows what is in view, not the size of the level.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class CullIndex {
 public:
  struct Sphere {
    glm::vec3 centre{0.0f};  ///< World units
    float radius = 0.0f;
  };

  /// Rebuilds the tree over `items` (ids into the draw list, with their bounds).
  void Build(const std::vector<uint32_t>& ids, const std::vector<Sphere>& bounds);
  void Clear();
  size_t size() const { return ids_.size(); }

  /// Appends to `out` the ids of every item whose sphere may meet the frustum given by its six
  /// normalised planes (xyz normal pointing in, w offset); the caller still tests each item.
  void Query(const glm::vec4 (&planes)[6], std::vector<uint32_t>& out) const;

 private:
  struct Node {
    glm::vec3 lo{0.0f}, hi{0.0f};
    uint32_t first = 0;  ///< Leaf: into ids_; inner: the left child (the right one follows it)
    uint32_t count = 0;  ///< Leaf: ids held; 0 for an inner node
  };
  uint32_t BuildRange(uint32_t first, uint32_t count);

  std::vector<Node> nodes_;
  std::vector<uint32_t> ids_;
  std::vector<Sphere> bounds_;  // parallel to ids_
  mutable std::vector<uint32_t> stack_;
};

}  // namespace eng
