#pragma once
// The platform's services the game reaches through small interfaces: the two ad networks,
// store and web links with quitting, installed apps and analytics. The app installs one
// backend of each at start-up (desktop backends on this machine) and shuts them down before
// it exits. Main thread.
#include <memory>

#include "engine/platform/AnalyticsService.h"
#include "engine/platform/AppLinks.h"
#include "engine/platform/InstalledApps.h"
#include "engine/platform/PrimaryAdNetwork.h"
#include "engine/platform/VideoAdNetwork.h"

namespace eng {

class PlatformServices {
 public:
  /// Each null until installed.
  static PrimaryAdNetwork* primaryAds();
  static VideoAdNetwork* videoAds();
  static AppLinks* links();
  static InstalledApps* installedApps();
  static AnalyticsService* analytics();

  static void SetPrimaryAds(std::unique_ptr<PrimaryAdNetwork> s);
  static void SetVideoAds(std::unique_ptr<VideoAdNetwork> s);
  static void SetLinks(std::unique_ptr<AppLinks> s);
  static void SetInstalledApps(std::unique_ptr<InstalledApps> s);
  static void SetAnalytics(std::unique_ptr<AnalyticsService> s);

  /// Destroys every backend (their threads stop), ad networks first.
  static void Shutdown();
};

}  // namespace eng
