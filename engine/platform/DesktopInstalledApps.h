#pragma once
// Installed apps on the desktop: a configured list of package names.
#include <set>
#include <string>
#include <vector>

#include "engine/platform/InstalledApps.h"

namespace eng {

class DesktopInstalledApps : public InstalledApps {
 public:
  explicit DesktopInstalledApps(const std::vector<std::string>& packages)
      : packages_(packages.begin(), packages.end()) {}
  bool IsInstalled(const std::string& package) const override {
    return packages_.count(package) != 0;
  }
  void Install(const std::string& package) { packages_.insert(package); }
  void Uninstall(const std::string& package) { packages_.erase(package); }

 private:
  std::set<std::string> packages_;
};

}  // namespace eng
