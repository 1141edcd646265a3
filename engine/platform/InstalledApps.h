#pragma once
// Which apps are installed on the device (user apps, not system ones). Main thread.
#include <string>

namespace eng {

class InstalledApps {
 public:
  virtual ~InstalledApps() = default;
  /// True when a user app with exactly this package name is installed; any failure: false.
  virtual bool IsInstalled(const std::string& package) const = 0;
};

}  // namespace eng
