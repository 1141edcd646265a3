#pragma once
// Panel identifiers: the level runtime asks for panels by them and the panel manager shows
// them, so they live below both.
#include <array>
#include <string_view>

namespace vireon {

/// The twenty panel identifiers; the numbers are stable.
enum class UIType : int {
  LoadingPanel = 0,
  MAINPANEL = 1,
  TIPSPANEL = 2,
  REVIVEPANEL = 3,
  WAITPANEL = 4,
  SKINPANEL = 5,
  DIALPANEL = 6,
  SUCCEDPANEL = 7,
  POWERPANEL = 8,
  DIAMONDPANEL = 9,
  NORICEPANEL = 10,
  SIGNPANEL = 11,
  USERDATAPANEL = 12,
  ACHIECEPANEL = 13,
  RATEPANEL = 14,
  SETPANEL = 15,
  EXITPANEL = 16,
  LIFEPANEL = 17,
  MOREGAMEPANEL = 18,
  CHECKNETPANEL = 19,
};

inline constexpr int kUITypeCount = 20;

/// Resource names of the panels, indexed by UIType.
inline constexpr std::array<std::string_view, kUITypeCount> UInames = {
    "LoadingPanel", "MainPanel", "TipsPanel",     "RevivePanel",   "WaitPanel",
    "SkinPanel",    "DialPanel", "SuccedPanel",   "PowerPanel",    "DiamondPanel",
    "NoticePanel",  "SignPanel", "UserDataPanel", "AchievePanel",  "RatePanel",
    "SetPanel",     "ExitPanel", "LifePanel",     "MoreGamePanel", "CheckNetPanel"};

/// The identifier as written in the enumeration ("SUCCEDPANEL"), for logs, dumps and the
/// driver; "?" for a value outside it.
std::string_view UITypeName(UIType type);
/// The panel type named like its enumeration value; false when none is.
bool UITypeFromName(std::string_view name, UIType& out);

}  // namespace vireon
