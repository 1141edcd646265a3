#pragma once
// The primary ad network: the consent flow, the network's start-up, preloading, and the
// operations the facade and the panels call, forwarded to the four format controllers.
// A service of the root; main thread.
#include <functional>

#include "game/core/Singleton.h"

namespace vireon {

class AdmobManager : public Singleton<AdmobManager> {
  ENG_COMPONENT(AdmobManager)
 public:
  bool isInit = false;                         ///< Init ran
  bool isAdmodInit = false;                    ///< the network was started
  static inline bool isAcceptProctol = false;  ///< the player accepted the terms (at start-up)

  void Init() override;

  /// When ads may be requested, preloads every format.
  void ToAdmobPreloadAds();
  /// Loads again whatever is neither loaded nor loading (the network has come back); a loaded
  /// ad is kept.
  void RefillMissing();
  /// An interstitial is loaded and showable; when not, a load starts.
  bool IsLoadInterstitial();
  /// Shows the loaded interstitial (true), or starts a load (false).
  bool ShowInterstitial();
  /// The interstitial in place of a rewarded video; `callback` runs once (true after close).
  void ShowRewardedAdWithInterstitial(std::function<void(bool)> callback);
  /// A rewarded video is loaded and showable; when not, a load starts.
  bool IsAdRewardReceive();
  /// Shows the rewarded video (true) and calls back once on close; false without one.
  bool ShowRewardedAd(std::function<void(bool)> callback);
  void ShowBanner();
  void HideBanner();
  bool IsBannerLoaded();
  int ReturnBannerHight();

  /// The foreground rule: back in the foreground with the terms accepted, the app-open ad
  /// shows unless a full-screen ad of either network is on screen.
  void OnAppStateChanged(bool foreground);

 private:
  void StartNetwork();
  void AdmobPreloadAds();
};

}  // namespace vireon
