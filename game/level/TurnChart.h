#pragma once
// The level's turns as they were written: the song time of each (the beat a player hears) and
// the point of the track where it turns. The level generator writes it into every level scene;
// the player bots read it (the game itself plays from the track).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace vireon {

class TurnChart : public eng::Component {
  ENG_COMPONENT(TurnChart)
 public:
  std::vector<float> times;        ///< song seconds of each turn, in order
  std::vector<glm::vec3> corners;  ///< world point of the path (head centre) at each turn
  float windowMs = 0;  ///< a tap this early or late at a corner keeps the line on the track, ms

  void Fields(eng::FieldList& f) override;
  /// The first turn after `seconds` of song, or times.size() when none is left.
  size_t NextAfter(float seconds) const;
};

}  // namespace vireon
