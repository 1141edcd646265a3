#pragma once
// The primary network's app-open ad, shown when the app returns to the foreground. A loaded
// ad is valid for 4 hours. Main thread.
#include <cstdint>
#include <string>

#include "engine/platform/AdTypes.h"

namespace vireon {

class AppOpenAdController {
 public:
  static AppOpenAdController& Instance();
  static constexpr int64_t TIMEOUT = 4LL * 60 * 60 * 1000;  ///< validity of a loaded ad, ms

  eng::AdId appOpenAd = 0;
  int64_t _expireTime = 0;  ///< wall clock (ms since 1970) when the loaded ad expires
  bool isShowingAppOpenAd = false;
  bool isLoading = false;

  void LoadAd();
  /// An ad is held, unexpired and showable.
  bool CanShowAd() const;
  /// Shows it, or logs and starts a load when none is ready.
  void ShowAd();

 private:
  void OnLoaded(int generation, eng::AdId id, const std::string& error);
  int generation_ = 0;
};

}  // namespace vireon
