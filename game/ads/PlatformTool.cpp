/*
 * Forwards each request to the matching platform service and copes with its absence: an app then
 * counts as not installed, a store link logs a warning and returns false, and quitting does
 * nothing.
 */
#include "game/ads/PlatformTool.h"

#include "engine/io/Log.h"
#include "engine/platform/PlatformServices.h"

namespace vireon {

bool PlatformTool::InstalledApk(const std::string& pkgName) {
  const eng::InstalledApps* apps = eng::PlatformServices::installedApps();
  return apps && apps->IsInstalled(pkgName);
}

bool PlatformTool::Application_link(const std::string& pkgName, const std::string& marketPkg) {
  if (eng::AppLinks* links = eng::PlatformServices::links())
    return links->OpenStorePage(pkgName, marketPkg);
  eng::log::Warn("no store links on this platform: {}", pkgName);
  return false;
}

void PlatformTool::Quit() {
  if (eng::AppLinks* links = eng::PlatformServices::links()) links->Quit();
}

}  // namespace vireon
