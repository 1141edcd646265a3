#pragma once
// Reward fly-ins: copies of a reward icon burst out of a panel and stream into the counter
// that holds the currency, which pulses as each lands; or 3D gems with a trail. Decoration
// only: the caller credits the reward, nothing waits for the effect.
#include <cstdint>

#include <glm/glm.hpp>

namespace eng {
class GameObject;
}

namespace vireon {

class CollectCoinsEff {
 public:
  /// Ten flat copies of `InstanObj` from `starPos` into `endPos` (both in `parent`'s local
  /// space); `scaleObj`, if given, pulses once per landing copy. The last lands ~1.16 s later.
  static void CollectCoin(eng::GameObject& parent, glm::vec3 starPos, glm::vec3 endPos,
                          const eng::GameObject& InstanObj, eng::GameObject* scaleObj);
  /// Five 3D gems (`InstanObj` with children "ef_goldtuowei", "ef_goldtuowei_Hit", "model")
  /// from `starPos` to `endPos` in `parent`'s user-interface space, at depth -100.
  static void CollectCoin3D(eng::GameObject& parent, glm::vec3 starPos, glm::vec3 endPos,
                            const eng::GameObject& InstanObj);
  /// The point at `progress` of the way from `start` to `end`.
  static glm::vec3 BetweenPoint(glm::vec3 start, glm::vec3 end, float progress);
  /// Reseeds the spread (tests).
  static void Seed(uint32_t seed);
};

}  // namespace vireon
