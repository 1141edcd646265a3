#pragma once
// The platform calls the promotion and the small panels use: is an app installed, open a
// store page. Forwarded to the platform's services (engine/platform).
#include <string>

namespace vireon {

class PlatformTool {
 public:
  /// True when a user app with this package name is installed.
  static bool InstalledApk(const std::string& pkgName);
  /// Opens the app's store page in the store app `marketPkg`; false (logged) when refused or
  /// failed.
  static bool Application_link(const std::string& pkgName, const std::string& marketPkg);
  /// Ends the application cleanly.
  static void Quit();
};

}  // namespace vireon
