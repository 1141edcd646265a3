#pragma once
// The five stars of the rating and exit panels: an idle animation that invites a tap, and the
// tap itself, which fills stars 1 to n, opens the store page for five stars and records that
// the player has rated.
#include <string>

#include "engine/core/Transform.h"

namespace vireon {

class StarRating {
 public:
  /// The stars pulse one after another until Stop. `stars`' children are the star images.
  static void Play(eng::Transform& stars, const std::string& fullSprite,
                   const std::string& emptySprite);
  static void Stop(eng::Transform& stars);
  /// Star n (1 to 5): "tap", stop the animation, stars 1..n full and the rest empty, the store
  /// page when n > 4, IsRate set (saved).
  static void Rate(eng::Transform* stars, int n, const std::string& fullSprite,
                   const std::string& emptySprite);
  /// Stars 1..n get the full sprite, the rest the empty one.
  static void Fill(eng::Transform& stars, int n, const std::string& fullSprite,
                   const std::string& emptySprite);
};

}  // namespace vireon
