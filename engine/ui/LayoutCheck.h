#pragma once
// Looks at a laid-out user interface as a player would and lists what is wrong with it: text
// that leaves its card (the nearest image under it that is at least its size) or had to be cut
// short, a scrolling view running past its card, controls that overlap, anything drawn off its
// canvas. Runs on the layout alone (no GL), so headless runs check every window shape.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class GameObject;
class World;

struct LayoutProblem {
  std::string kind;   ///< "offscreen", "outside-card", "clipped", "overlap"
  std::string path;   ///< the object, from its root ("UIManager/SetPanel/root/Title")
  std::string other;  ///< the card left, or the control overlapped
  glm::vec4 rect{0};  ///< the object's screen rectangle (x, y top left, w, h pixels)
};

struct LayoutCheckOptions {
  /// Objects (and what is under them) left out: pages of a carousel waiting beside the screen.
  std::function<bool(const GameObject&)> skip;
  float tolerance = 2.0f;  ///< pixels a rectangle may pass an edge by
};

class LayoutCheck {
 public:
  /// Checks the active objects under `root` (a canvas or something under one) as the last
  /// layout placed them.
  static std::vector<LayoutProblem> Check(World& world, GameObject& root,
                                          const LayoutCheckOptions& options = {});
  /// A tap somewhere inside `rect` (screen pixels) reaches the control `go`: nothing else that
  /// takes pointers lies over all of it.
  static bool Reachable(World& world, GameObject& go, const glm::vec4& rect);
  /// The object's path from its scene root, names joined by "/".
  static std::string PathOf(const GameObject& go);
};

}  // namespace eng
