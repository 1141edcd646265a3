/*
 * Keeps one owning pointer per service in a single process-wide record that the getters and
 * setters share. Installing a backend destroys the one it replaces, and getters lend plain
 * pointers that stay valid until the next Set call for that service or Shutdown.
 */
#include "engine/platform/PlatformServices.h"

namespace eng {
namespace {

struct Services {
  std::unique_ptr<PrimaryAdNetwork> primary;
  std::unique_ptr<VideoAdNetwork> video;
  std::unique_ptr<AppLinks> links;
  std::unique_ptr<InstalledApps> installed;
  std::unique_ptr<AnalyticsService> analytics;
};

Services& S() {
  static auto* s = new Services();  // backends are shut down explicitly, never at exit
  return *s;
}

}  // namespace

PrimaryAdNetwork* PlatformServices::primaryAds() {
  return S().primary.get();
}
VideoAdNetwork* PlatformServices::videoAds() {
  return S().video.get();
}
AppLinks* PlatformServices::links() {
  return S().links.get();
}
InstalledApps* PlatformServices::installedApps() {
  return S().installed.get();
}
AnalyticsService* PlatformServices::analytics() {
  return S().analytics.get();
}

void PlatformServices::SetPrimaryAds(std::unique_ptr<PrimaryAdNetwork> s) {
  S().primary = std::move(s);
}
void PlatformServices::SetVideoAds(std::unique_ptr<VideoAdNetwork> s) {
  S().video = std::move(s);
}
void PlatformServices::SetLinks(std::unique_ptr<AppLinks> s) {
  S().links = std::move(s);
}
void PlatformServices::SetInstalledApps(std::unique_ptr<InstalledApps> s) {
  S().installed = std::move(s);
}
void PlatformServices::SetAnalytics(std::unique_ptr<AnalyticsService> s) {
  S().analytics = std::move(s);
}

// Each reset clears the pointer before it destroys the backend, so a getter called from that
// destructor gives null. A second call finds only nulls and does nothing.
void PlatformServices::Shutdown() {
  S().primary.reset();
  S().video.reset();
  S().analytics.reset();
  S().installed.reset();
  S().links.reset();
}

}  // namespace eng
