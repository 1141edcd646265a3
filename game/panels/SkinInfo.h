#pragma once
// What a skin item of the skin panel shows: its skin number (set in the template) and, rewritten
// on every refresh, whether it is in use and owned.
#include <cstdint>

#include "engine/core/Component.h"

namespace vireon {

class SkinInfo : public eng::Component {
  ENG_COMPONENT(SkinInfo)
 public:
  int32_t SkinId = 0;     ///< index into GameConfig::Skins
  bool Useing = false;    ///< the skin in use
  bool UnLocked = false;  ///< owned

  void Fields(eng::FieldList& f) override;
};

}  // namespace vireon
