#pragma once
// The video-ad network: a rewarded video and an interstitial placement, each with a loading
// and a ready mark. The marks belong to the main thread: the network's results reach them
// through the main-thread queue. A service of the root.
#include <functional>
#include <string>

#include "game/core/Singleton.h"

namespace vireon {

class VideoAdManager : public Singleton<VideoAdManager> {
  ENG_COMPONENT(VideoAdManager)
 public:
  std::string gameID;
  std::string RewardedAdID;
  std::string InterstitialID;
  bool isInit = false;
  bool isCachingReward = false;
  bool isCacheRewardFinish = false;
  bool isCachingInterstitial = false;
  bool isCacheInterstitialFinish = false;
  bool isShowingRewardAds = false;
  bool isShowingInterstitialAds = false;
  std::function<void(bool)> ShowVideoRewardFun;  ///< one-shot result of a rewarded showing

  void Init() override;
  void RequestRewardedAd();
  void RequestInterstitialAd();
  /// With a ready or loading video: shows it and calls back once (true only when watched to
  /// the end). With neither: starts a load, no callback.
  void ShowRewardedAd(std::function<void(bool)> callback);
  /// With a ready or loading interstitial: shows it; else starts a load.
  void ShowInterstitialAd();

 private:
  void OnLoaded(const std::string& placement);
  void OnLoadFailed(const std::string& placement, const std::string& error);
  void OnShowComplete(const std::string& placement, bool completed);
  void OnShowFailed(const std::string& placement, const std::string& error);
};

}  // namespace vireon
