#pragma once
// One promoted app of the promotion list.
#include <string>

namespace vireon {

struct AppData {
  std::string name;
  std::string packageName;
  std::string appId;
  std::string description;
  std::string iconPath;  ///< cached pictures, local files
  std::string gifPath;
  std::string bannerPath;
  std::string iconPath_down;  ///< their paths on the promotion host, relative to its base
  std::string gifPath_down;
  std::string bannerPath_down;
};

}  // namespace vireon
