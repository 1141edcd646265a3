/*
 * Binds a skin item's number and state flags to template names.
 */
#include "game/panels/SkinInfo.h"

namespace vireon {

void SkinInfo::Fields(eng::FieldList& f) {
  f("SkinId", SkinId)("Useing", Useing)("UnLocked", UnLocked);
}

}  // namespace vireon
