#pragma once
// The primary network's interstitial: at most one loaded, reloaded after every showing. Main
// thread; network results come through AdThread.
#include <functional>

#include "engine/platform/AdTypes.h"

namespace vireon {

class InterstitialAdController {
 public:
  static InterstitialAdController& Instance();

  eng::AdId interstitialAd = 0;  ///< the loaded interstitial, 0 for none
  bool isCachingInter = false;   ///< a load is running
  bool isShowingInterstitialAds = false;
  /// One-shot: the interstitial stands in for a rewarded video.
  std::function<void(bool)> ShowInterstitialRewardFun;

  /// Starts a load when ads may be requested and none runs.
  void RequestInterstitial();
  /// The held interstitial can be shown.
  bool CanShow() const;
  /// Shows it; logs "Interstitial ad is not ready yet." when it cannot.
  void ShowAd();
  /// Driver: drop a load in flight and load now (the armed scripted ad arrives at once).
  void ServeNow();

 private:
  void Load();
  void OnLoaded(int generation, eng::AdId id, const std::string& error);
  void OnClosed();
  void OnFailedToOpen(const std::string& error);
  int generation_ = 0;
};

}  // namespace vireon
