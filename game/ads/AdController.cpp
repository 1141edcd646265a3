/*
 * Chooses who serves a rewarded or interstitial request: Admob first, then the video network, then
 * the house ads. The public requests do the gating and the analytics, while the Choose methods
 * pick a provider, record the path taken and pass outcomes to the caller through Finish().
 * Update() releases an interstitial held while the line moved, ages the spacing timer and runs a
 * periodic network check, whose answer asks for failed loads again or raises the network panel.
 * Init() has to run before the first check, because it creates the object the probe uses.
 */
#include "game/ads/AdController.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/net/NetReachability.h"
#include "engine/net/WebRequests.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/time/Time.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/AdThread.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AdsBoot.h"
#include "game/ads/AppOpenAdController.h"
#include "game/ads/BannerViewController.h"
#include "game/ads/OurAdsManager.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/ads/VideoAdManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/level/RunGate.h"
#include "game/net/NetworkChecker.h"
#include "game/ui/UIManager.h"

namespace vireon {

const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::Admob:
      return "Admob";
    case AdType::VideoNetAd:
      return "VideoNetAd";
    case AdType::OurAd:
      return "OurAd";
  }
  return "Admob";
}

// StartServices() is called only when no instance is registered. The second lookup can still give
// null, so callers need a check.
AdController* AdController::Instance() {
  if (AdController* c = GetInstance()) return c;
  AdsBoot::StartServices();
  return GetInstance();
}

void AdController::Init() {
  if (initDone_) return;
  initDone_ = true;
  SetInstance(this);
  // Work handed over by the web requests is posted to the main-thread queue, so it runs there
  // whichever thread produced it.
  web_ = std::make_unique<eng::WebRequests>(
      [](std::function<void()> f) { eng::MainThreadQueue::Shared().Post(std::move(f)); });
  using Bus = AdEventBus;
  Bus::AddListener(GameEventForAds::OnEnterGame, this, [](eng::Component*) {
    eng::log::Info(">>>>>>>>>>onGame Start, change banner to origin<<<<<<<<<<<<<<<<<<");
    BannerViewController::Instance().LoadAdOrigin();
  });
  Bus::AddListener(GameEventForAds::OnGameFinished, this, [](eng::Component*) {
    eng::log::Info(">>>>>>>>>>onGame Finished, change banner to fold<<<<<<<<<<<<<<<<<<");
    BannerViewController::Instance().LoadAd();
  });
}

AdController::AdController() = default;
AdController::~AdController() = default;

void AdController::OnDestroy() {
  AdEventBus::RemoveListener(this);
}

// Delivers an outcome to the caller; an empty callback is dropped. The callback is moved into the
// queued lambda, so it outlives the request that supplied it.
void AdController::Finish(AdCallback action, bool ok, AdType type) {
  if (!action) return;
  // Results arrive from the main-thread queue (a later frame) or from the player's close of
  // a house ad; one decided inside the request itself waits for the next frame, so a panel
  // never sees its callback before its request returned.
  if (inRequest_) {
    AdThread::Later([action = std::move(action), ok, type] { action(ok, type); });
    return;
  }
  action(ok, type);
}

void AdController::SendRewardEvent(const std::string& event) {
  if (EventKey2.empty())
    OurGameAnalysis::Event(event, EventKey1);
  else
    OurGameAnalysis::Event(event, EventKey1, EventKey2);
}

void AdController::ShowOurRewardAd() {
  SendRewardEvent("VideoNetRewardAdShowFail");
  OurAdsManager* house = OurAdsManager::Instance();
  if (!house) return;
  house->ShowRewardedAd([this](bool success) {
    SendRewardEvent(success ? "OurAdsRewardAdShowComplete" : "OurAdsRewardAdShowFail");
    if (actionRewardFun) Finish(actionRewardFun, success, AdType::OurAd);
  });
}

void AdController::_ShowRewardAd(AdCallback action, std::string msg, std::string msg2) {
  // Copied because msg is moved away by the next call. The event has to follow the choice, which
  // is what sets lastRewardPath_.
  const std::string placement = msg;
  ChooseRewardAd(std::move(action), std::move(msg), std::move(msg2));
  // One event of our own per request with the provider that took it: the fill of each network.
  OurGameAnalysis::Event("AdRequest", "rewarded", lastRewardPath_ + " " + placement);
}

void AdController::ChooseRewardAd(AdCallback action, std::string msg, std::string msg2) {
  // Raises inRequest_ until this method returns by any path, then restores the earlier value, so a
  // nested request does not clear the flag of the outer one.
  RequestScope scope(inRequest_);
  actionRewardFun = std::move(action);
  EventKey1 = std::move(msg);
  EventKey2 = std::move(msg2);
  ++rewardRequests_;
  AdmobManager* admob = AdmobManager::GetInstance();
  // A loaded interstitial never stands in for the video: it is closable after 5 s, and a reward
  // is paid only for a video played to its end. It waits for an interstitial request.
  if (admob && admob->IsAdRewardReceive()) {
    lastRewardPath_ = "AdmobRewarded";
    // The callback is captured by value, so a later request that overwrites actionRewardFun does
    // not change who gets this result.
    admob->ShowRewardedAd([this, action = actionRewardFun](bool success) {
      if (success) SendRewardEvent("AdMobRewardAdShowComplete");
      Finish(action, success, AdType::Admob);
    });
    return;
  }
  VideoAdManager* video = VideoAdManager::GetInstance();
  // With isCachingReward set, the request falls through to the house ad at the end. With neither
  // flag set, the house ad is started first and the network is called as well, which the path
  // label records with a plus sign.
  if (video && !video->isCachingReward) {
    lastRewardPath_ = video->isCacheRewardFinish ? "VideoNet" : "OurAd+VideoNetLoad";
    if (!video->isCacheRewardFinish) ShowOurRewardAd();
    SendRewardEvent("AdMobRewardAdShowFail");
    video->ShowRewardedAd([this](bool success) {
      if (success) SendRewardEvent("VideoNetRewardAdShowComplete");
      if (actionRewardFun) Finish(actionRewardFun, success, AdType::VideoNetAd);
    });
    return;
  }
  lastRewardPath_ = "OurAd";
  ShowOurRewardAd();
}

void AdController::ShowOurInterstitial() {
  OurAdsManager* house = OurAdsManager::Instance();
  if (!house) return;
  house->ShowInterstitial([this](bool success) {
    if (actionInterFun) Finish(actionInterFun, success, AdType::OurAd);
  });
}

void AdController::_ShowInterstitialAd(AdCallback action) {
  // Nothing is shown while the line moves: the request is parked and Update() sends it through
  // here again. Only one can wait, so an earlier one is told false first.
  if (RunGate::LineMoving()) {
    if (heldInterstitial_) heldInterstitial_(false, AdType::OurAd);
    eng::log::Info("AdController: interstitial waits until the line stops");
    heldInterstitial_ = std::move(action);
    // An empty function would look like no waiting request to Update() and DumpJson(), so a
    // request without a callback is held as one that does nothing.
    if (!heldInterstitial_) heldInterstitial_ = [](bool, AdType) {};
    return;
  }
  ChooseInterstitialAd(std::move(action));
  if (lastInterPath_ != "Spacing")
    OurGameAnalysis::Event("AdRequest", "interstitial", lastInterPath_);
}

void AdController::ChooseInterstitialAd(AdCallback action) {
  RequestScope scope(inRequest_);
  // The timer starts at 30, so the first request passes (30 < 30 is false). A request 12.5 s after
  // the last one shows nothing and reports true. The timer is not reset here, so repeated requests
  // do not push the next ad further away.
  if (deltaInterstitialTime < kInterstitialSpacing) {
    eng::log::Info("AdController: interstitial asked {:.1f} s after the last one, nothing shown",
                   deltaInterstitialTime);
    actionInterFun = action;
    lastInterPath_ = "Spacing";
    Finish(std::move(action), true, AdType::Admob);
    return;
  }
  // Reset before a provider is chosen, so the spacing runs from the request that passed the gate,
  // not from when an ad appears or closes.
  deltaInterstitialTime = 0;
  actionInterFun = action;
  AdmobManager* admob = AdmobManager::GetInstance();
  if (admob && admob->IsLoadInterstitial()) {
    lastInterPath_ = "Admob";
    admob->ShowInterstitial();
    Finish(std::move(action), true, AdType::Admob);
    return;
  }
  if (VideoAdManager* video = VideoAdManager::GetInstance()) {
    // With isCachingInterstitial set, only the house ad is asked. With isCacheInterstitialFinish
    // set, the network shows and success is reported without waiting for the ad to close. With
    // neither, both are called and the house ad's callback gives the outcome.
    if (video->isCachingInterstitial) {
      lastInterPath_ = "OurAd";
      ShowOurInterstitial();
    } else if (video->isCacheInterstitialFinish) {
      lastInterPath_ = "VideoNet";
      video->ShowInterstitialAd();
      Finish(std::move(action), true, AdType::VideoNetAd);
      OurGameAnalysis::Event("_ShowInterstitialAdShow");
    } else {
      lastInterPath_ = "OurAd+VideoNetLoad";
      ShowOurInterstitial();
      video->ShowInterstitialAd();
    }
    return;
  }
  lastInterPath_ = "OurAd";
  ShowOurInterstitial();
}

bool AdController::IsInterstitialLoaded() {
  AdmobManager* admob = AdmobManager::GetInstance();
  if (admob && admob->IsLoadInterstitial()) return true;
  const VideoAdManager* video = VideoAdManager::GetInstance();
  return video && video->isCacheInterstitialFinish;
}

bool AdController::IsAppOpenAdCanShow() {
  return AppOpenAdController::Instance().CanShowAd();
}

bool AdController::ShowAppOpenAd() {
  if (!IsAppOpenAdCanShow()) return false;
  AppOpenAdController::Instance().ShowAd();
  return true;
}

bool AdController::AppOpenAdCanShow() {
  return IsInterstitialLoaded() || IsAppOpenAdCanShow();
}

void AdController::Update() {
  if (heldInterstitial_ && !RunGate::LineMoving()) {
    // The member is cleared before the request is made again: a moved-from std::function has no
    // specified content, so it might otherwise still count as waiting on the next frame.
    AdCallback held = std::move(heldInterstitial_);
    heldInterstitial_ = nullptr;
    _ShowInterstitialAd(std::move(held));
  }
  passTime += eng::Time::deltaTime;
  deltaInterstitialTime += eng::Time::deltaTime;
  // The wait starts at 0, so the first frame with time passed makes a check. The 30 set below is
  // provisional: the answer replaces it with 60 or 10, and without an answer the next check comes
  // after 30 s.
  if (passTime <= deltaNetworkCheckTime) return;
  passTime = 0;
  deltaNetworkCheckTime = 30;
  ++networkChecks_;
  // The answer comes back later, when this component may be gone; the handle then gives null and
  // the answer is dropped.
  eng::Handle<AdController> self(this);
  auto done = [self](bool connected) {
    AdController* c = self.get();
    if (!c) return;
    c->OnNetworkChecked(connected);
  };
  // The driver's "net on|off" stands for the probe as well: no traffic, same timing.
  if (auto forced = eng::NetReachability::Override()) {
    const bool connected = *forced != eng::Reachability::NotReachable;
    AdThread::Later([done, connected] { done(connected); });
    return;
  }
  probe_ = NetworkChecker::CheckGoogleConnectivity(*web_, done);
}

void AdController::OnNetworkChecked(bool connected) {
  // Loads that failed while the network was away are asked for again once it is back.
  if (connected && networkFailedTimes > 0) {
    if (AdmobManager* admob = AdmobManager::GetInstance()) admob->RefillMissing();
    if (VideoAdManager* video = VideoAdManager::GetInstance()) {
      video->RequestRewardedAd();
      video->RequestInterstitialAd();
    }
  }
  if (connected) {
    deltaNetworkCheckTime = 60;
    networkFailedTimes = 0;
    netPanelDismissed_ = false;
    if (UIManager* ui = UIManager::Instance())
      if (ui->IsActive(UIType::CHECKNETPANEL)) ui->HidePanel(UIType::CHECKNETPANEL, false);
  } else {
    deltaNetworkCheckTime = 10;
    ++networkFailedTimes;
  }
  // Failed checks are 10 s apart, so the third failure comes about 20 s after the first, plus the
  // time the probes take. A loaded interstitial keeps the panel away even then.
  if (networkFailedTimes >= 3 && !IsInterstitialLoaded() && !netPanelDismissed_) {
    if (UIManager* ui = UIManager::Instance())
      if (!ui->IsActive(UIType::CHECKNETPANEL)) ui->ShowPanel(UIType::CHECKNETPANEL, false);
  }
}

void AdController::NetworkPanelDismissed() {
  netPanelDismissed_ = true;
  if (UIManager* ui = UIManager::Instance()) ui->HidePanel(UIType::CHECKNETPANEL, true);
}

bool AdController::IsShowing() const {
  const AdOverlay* overlay = AdOverlay::Instance();
  const OurAdsManager* house = OurAdsManager::Instance();
  return (overlay && overlay->IsShowing()) ||
         (house && house->adsPanel.get() && house->adsPanel->showing());
}

int AdController::ShowingsBegun() const {
  const AdOverlay* overlay = AdOverlay::Instance();
  const OurAdsManager* house = OurAdsManager::Instance();
  return (overlay ? overlay->presented() : 0) +
         (house && house->adsPanel.get() ? house->adsPanel->presented() : 0);
}

bool AdController::WatchShowing() {
  // The overlay is asked first and the house panel only when the overlay shows nothing; the skip
  // and close controls below use the same order.
  if (AdOverlay* o = AdOverlay::Instance(); o && o->IsShowing()) return o->Watch();
  OurAdsManager* house = OurAdsManager::Instance();
  if (AdsPanel* p = house ? house->adsPanel.get() : nullptr; p && p->showing()) {
    p->WatchToEnd();
    return true;
  }
  return false;
}

bool AdController::SkipShowing() {
  if (AdOverlay* o = AdOverlay::Instance(); o && o->IsShowing()) return o->Skip();
  OurAdsManager* house = OurAdsManager::Instance();
  if (AdsPanel* p = house ? house->adsPanel.get() : nullptr; p && p->showing()) {
    p->GiveUp();
    return true;
  }
  return false;
}

bool AdController::CloseShowing() {
  if (AdOverlay* o = AdOverlay::Instance(); o && o->IsShowing()) return o->Close();
  OurAdsManager* house = OurAdsManager::Instance();
  if (AdsPanel* p = house ? house->adsPanel.get() : nullptr; p && p->showing()) {
    if (!p->closeBtn->activeSelf()) return false;
    p->OnCloseBtn();
    return true;
  }
  return false;
}

std::string AdController::DumpJson() const {
  nlohmann::json j;
  j["passTime"] = passTime;
  j["deltaInterstitialTime"] = deltaInterstitialTime;
  j["deltaNetworkCheckTime"] = deltaNetworkCheckTime;
  j["networkFailedTimes"] = networkFailedTimes;
  j["networkPanelDismissed"] = netPanelDismissed_;
  j["interstitialWaiting"] = static_cast<bool>(heldInterstitial_);
  j["networkChecks"] = networkChecks_;
  j["EventKey1"] = EventKey1;
  j["EventKey2"] = EventKey2;
  j["lastRewardPath"] = lastRewardPath_;
  j["lastInterstitialPath"] = lastInterPath_;
  j["showing"] = IsShowing();
  return j.dump();
}

}  // namespace vireon
