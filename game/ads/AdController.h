#pragma once
// The one entry point through which the game asks for advertisements. A rewarded request or an
// interstitial request gets one callback with the outcome and the provider that served it;
// callbacks always arrive through the main-thread queue, on a later frame than the request.
//
//   AdController::Instance()->_ShowRewardAd(
//       [](bool ok, AdType) { if (ok) PlayerLocalData::ModifDiamond(50); },
//       "video_get_Diamond_revivePanel", "");
#include <functional>
#include <memory>
#include <string>

#include "game/core/Singleton.h"

namespace eng {
class WebRequest;
class WebRequests;
}  // namespace eng

namespace vireon {

/// Which provider served a request.
enum class AdType { Admob = 0, VideoNetAd = 1, OurAd = 2 };

const char* AdTypeName(AdType t);

/// Outcome of a request: success and the provider that served it.
using AdCallback = std::function<void(bool, AdType)>;

class AdController : public Singleton<AdController> {
  ENG_COMPONENT(AdController)
 public:
  /// The facade. When the service root has not added it yet, it is created on an object of its
  /// own kept across scene loads. Null only without a world.
  static AdController* Instance();

  AdCallback actionRewardFun;        ///< callback of the latest rewarded request
  AdCallback actionInterFun;         ///< callback of the latest interstitial request
  std::string EventKey1;             ///< placement name of the latest rewarded request
  std::string EventKey2;             ///< second label of the latest rewarded request
  float passTime = 0;                ///< seconds since the last network check
  float deltaInterstitialTime = 30;  ///< seconds since the last interstitial that passed the gate
  float deltaNetworkCheckTime = 0;   ///< seconds before the next network check is due
  int networkFailedTimes = 0;        ///< failed network checks in a row

  static constexpr float kInterstitialSpacing = 30;  ///< seconds between interstitials

  AdController();
  ~AdController() override;
  void Init() override;
  void Update() override;
  void OnDestroy() override;

  /// A rewarded video for placement `msg` (second label `msg2`, empty in every call of the
  /// game). `action` runs once, on a later frame, with whether the reward was earned.
  void _ShowRewardAd(AdCallback action, std::string msg, std::string msg2);
  /// An interstitial; `action` runs once with whether it counts as shown. A request within
  /// 30 s of the last one shows nothing and reports success. Asked while the line runs, it
  /// waits until the line stops (a later request replaces a waiting one, whose callback runs
  /// with false).
  void _ShowInterstitialAd(AdCallback action);
  /// The player closed the network panel: it stays closed until a check has succeeded and
  /// three have failed again.
  void NetworkPanelDismissed();
  /// An interstitial of either network is ready to show.
  bool IsInterstitialLoaded();
  /// The primary network's app-open ad can be shown.
  bool IsAppOpenAdCanShow();
  /// IsInterstitialLoaded() or IsAppOpenAdCanShow().
  bool AppOpenAdCanShow();
  /// Shows the app-open ad when IsAppOpenAdCanShow() (the opening of the game); false when
  /// none could be shown.
  bool ShowAppOpenAd();

  /// `dump ads`: the facade's timers and the latest request, as a JSON object text.
  std::string DumpJson() const;

  /// Driver controls over the showing on screen (a network's or a house ad): watch it to the
  /// end, skip (close early, giving up) or press its close control. False when nothing is
  /// showing (or, for close, when the close control is not there yet).
  bool WatchShowing();
  bool SkipShowing();
  bool CloseShowing();
  bool IsShowing() const;
  /// Showings (a network's or a house ad) put on screen so far: one request's before and after
  /// tell a video that never appeared from one closed early.
  int ShowingsBegun() const;

 private:
  void Finish(AdCallback action, bool ok, AdType type);
  void SendRewardEvent(const std::string& event);
  void ShowOurRewardAd();
  void ShowOurInterstitial();
  void OnNetworkChecked(bool connected);

  void ChooseRewardAd(AdCallback action, std::string msg, std::string msg2);
  void ChooseInterstitialAd(AdCallback action);
  struct RequestScope {
    explicit RequestScope(bool& flag) : flag_(flag), was_(flag) { flag = true; }
    ~RequestScope() { flag_ = was_; }
    bool& flag_;
    bool was_;
  };
  bool initDone_ = false;
  bool netPanelDismissed_ = false;
  AdCallback heldInterstitial_;  // asked for while the line ran
  bool inRequest_ = false;       // inside _ShowRewardAd / _ShowInterstitialAd
  std::unique_ptr<eng::WebRequests> web_;
  std::unique_ptr<eng::WebRequest> probe_;
  int networkChecks_ = 0;
  int rewardRequests_ = 0;
  std::string lastRewardPath_, lastInterPath_;
};

}  // namespace vireon
