#pragma once
#include "engine/core/Component.h"

namespace vireon {

/// Tags a carousel page with the level it stands for.
class ScenePage : public eng::Component {
  ENG_COMPONENT(ScenePage)
 public:
  int LevelId = 0;
  void Fields(eng::FieldList& f) override { f("LevelId", LevelId); }
};

}  // namespace vireon
