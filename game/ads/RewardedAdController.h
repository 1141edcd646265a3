#pragma once
// The primary network's rewarded video: at most one loaded, reloaded after every showing; a
// showing reports once, on close, whether it granted its reward. Main thread.
#include <functional>
#include <string>

#include "engine/platform/AdTypes.h"

namespace vireon {

class RewardedAdController {
 public:
  static RewardedAdController& Instance();

  eng::AdId rewardedAd = 0;  ///< the loaded rewarded video, 0 for none
  bool isCachingReward = false;
  bool isRewarded = false;  ///< the current showing granted its reward
  bool isShowingRewardAds = false;
  std::function<void(bool)> ShowVideoRewardFun;  ///< one-shot result of the showing

  void RequestRewarded();
  bool CanShow() const;
  /// Shows the held video; false (no callback) when none can be shown.
  bool ShowRewardedAd(std::function<void(bool)> callback);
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
