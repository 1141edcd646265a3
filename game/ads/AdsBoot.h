#pragma once
// Start-up of the ads room: installs the platform's services (the desktop backends on this
// machine) with the run's configuration, and adds the ad services in their order (video-ad
// adapter, primary adapter, facade, promotion) to the service root, or, when the boot has not
// made a root, to an object of their own.
#include <functional>

namespace eng {
class PrefsStore;
}

namespace vireon {

struct AdsBootOptions {
  bool headless = true;              ///< links are recorded, not opened
  eng::PrefsStore* prefs = nullptr;  ///< house-ad counters, new-app marks, old consent keys
  std::function<void()> quit;        ///< what the platform's quit does
};

class AdsBoot {
 public:
  /// Once, after GameConfig::Setup and the player record.
  static void Setup(const AdsBootOptions& options);
  /// Adds the services (once); AdController::Instance() calls it when needed.
  static void StartServices();
  /// Stops the backends' threads; unsent analytics stay on disk.
  static void Shutdown();
  static eng::PrefsStore* Prefs();
  static bool headless();
};

}  // namespace vireon
