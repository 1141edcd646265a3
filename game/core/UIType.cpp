/*
 * Translates between panel identifiers and their enumeration spellings with one table, indexed in
 * one direction and searched in the other.
 */
#include "game/core/UIType.h"

namespace vireon {
namespace {
// The order must follow the UIType numbers, because the position in this table is the value.
constexpr std::array<std::string_view, kUITypeCount> kTypeNames = {
    "LoadingPanel", "MAINPANEL", "TIPSPANEL",     "REVIVEPANEL",   "WAITPANEL",
    "SKINPANEL",    "DIALPANEL", "SUCCEDPANEL",   "POWERPANEL",    "DIAMONDPANEL",
    "NORICEPANEL",  "SIGNPANEL", "USERDATAPANEL", "ACHIECEPANEL",  "RATEPANEL",
    "SETPANEL",     "EXITPANEL", "LIFEPANEL",     "MOREGAMEPANEL", "CHECKNETPANEL"};
}  // namespace

std::string_view UITypeName(UIType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kUITypeCount ? kTypeNames[i] : std::string_view("?");
}

// The match is exact, case included: "MAINPANEL" gives 1, "MainPanel" fails. On failure out keeps
// its old value.
bool UITypeFromName(std::string_view name, UIType& out) {
  for (int i = 0; i < kUITypeCount; ++i)
    if (kTypeNames[i] == name) {
      out = static_cast<UIType>(i);
      return true;
    }
  return false;
}

}  // namespace vireon
