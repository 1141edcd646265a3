/*
 * Brings up the primary ad network behind its consent check, then passes load and show calls on to
 * the interstitial, rewarded, banner and app-open controllers, which hold the ads themselves. Init
 * asks for consent information; once requests are allowed, StartNetwork initialises the network,
 * and its completion callback installs the app-state listener and preloads. Network callbacks hop
 * through AdThread::OnMain before they touch any state here. The interstitial and rewarded checks
 * request a load when they find nothing to show, so asking early helps to fill a later showing.
 */
#include "game/ads/AdmobManager.h"

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "engine/platform/PlatformServices.h"
#include "game/ads/AdThread.h"
#include "game/ads/AdsBoot.h"
#include "game/ads/AppOpenAdController.h"
#include "game/ads/BannerViewController.h"
#include "game/ads/InterstitialAdController.h"
#include "game/ads/RewardedAdController.h"
#include "game/ads/VideoAdManager.h"
#include "game/core/GameConfig.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {
namespace {
eng::PrimaryAdNetwork* Net() {
  return eng::PlatformServices::primaryAds();
}
}  // namespace

void AdmobManager::Init() {
  if (isInit) return;
  isInit = true;
  eng::PrefsStore* prefs = AdsBoot::Prefs();
  // Any one of the four records is enough. The two preference keys are read only when Setup was
  // given a store. Nothing below updates this flag, which is why RefillMissing asks the player
  // records again.
  isAcceptProctol = PlayerLocalData::ModifIsProtocol(false) ||
                    PlayerLocalData::ModifIsProtocolNew(false) ||
                    (prefs && (prefs->GetInt("isAcceptProctol") != 0 ||
                               prefs->GetInt("PlayerIsAllowInterstitialAds") != 0));
  eng::PrimaryAdNetwork* net = Net();
  if (!net) {
    eng::log::Warn("AdmobManager: no primary ad network on this platform");
    return;
  }
  // A failed update ends here without showing a form; the direct check at the end of Init can
  // still start the network if requests are already allowed.
  net->UpdateConsentInfo(false, [this](const std::string& error) {
    AdThread::OnMain([this, error] {
      if (!error.empty()) {
        eng::log::Warn("consent information could not be updated: {}", error);
        return;
      }
      if (Net()->ConsentFormRequired()) {
        Net()->LoadAndShowConsentForm([this](const std::string& formError) {
          AdThread::OnMain([this, formError] {
            if (!formError.empty()) eng::log::Warn("consent form: {}", formError);
            // A form error does not block the start by itself: the network's own CanRequestAds
            // decides.
            if (Net()->CanRequestAds()) StartNetwork();
          });
        });
      } else if (Net()->CanRequestAds()) {
        StartNetwork();
      }
    });
  });
  // Does not wait for the consent update. Whichever path gets here first starts the network, and
  // the others return at the isAdmodInit guard.
  if (net->CanRequestAds()) StartNetwork();
}

void AdmobManager::StartNetwork() {
  if (isAdmodInit) return;
  // Set before Initialize, whose result comes by callback, so a second call in between cannot
  // initialise the network again.
  isAdmodInit = true;
  Net()->Initialize(GameConfig::hosts().ads.appId,
                    [this](const std::vector<std::pair<std::string, bool>>& adapters) {
                      // The adapter list is captured by value because the posted work may run
                      // after the callback's reference has gone.
                      AdThread::OnMain([this, adapters] {
                        for (const auto& [name, ready] : adapters)
                          eng::log::Info("Adapter: {}{}", name,
                                         ready ? " is initialized." : " not ready.");
                        Net()->SetAppStateListener([this](bool foreground) {
                          AdThread::OnMain([this, foreground] { OnAppStateChanged(foreground); });
                        });
                        if (Net()->CanRequestAds()) AdmobPreloadAds();
                      });
                    });
}

void AdmobManager::AdmobPreloadAds() {
  if (isAcceptProctol) BannerViewController::Instance().DefaultLoadAd();
  InterstitialAdController::Instance().RequestInterstitial();
  RewardedAdController::Instance().RequestRewarded();
  // The app-open ad is requested only when none can be shown, so a loaded one is kept.
  if (!AppOpenAdController::Instance().CanShowAd()) AppOpenAdController::Instance().LoadAd();
}

void AdmobManager::ToAdmobPreloadAds() {
  if (Net() && Net()->CanRequestAds()) AdmobPreloadAds();
}

void AdmobManager::RefillMissing() {
  if (!Net() || !Net()->CanRequestAds()) return;
  // Nothing else retries a banner that failed: it would stay away until the next start.
  auto& banner = BannerViewController::Instance();
  const bool accepted = isAcceptProctol || PlayerLocalData::ModifIsProtocol(false) ||
                        PlayerLocalData::ModifIsProtocolNew(false);
  if (accepted && !banner.IsBannerLoaded()) banner.DefaultLoadAd();
  auto& inter = InterstitialAdController::Instance();
  if (!inter.CanShow()) inter.RequestInterstitial();
  auto& reward = RewardedAdController::Instance();
  if (!reward.CanShow()) reward.RequestRewarded();
  auto& open = AppOpenAdController::Instance();
  // A load already under way is left to finish instead of being started a second time.
  if (!open.isLoading && !open.CanShowAd()) open.LoadAd();
}

bool AdmobManager::IsLoadInterstitial() {
  auto& c = InterstitialAdController::Instance();
  if (c.CanShow()) return true;
  c.RequestInterstitial();
  return false;
}

bool AdmobManager::ShowInterstitial() {
  auto& c = InterstitialAdController::Instance();
  if (c.CanShow()) {
    c.ShowAd();
    return true;
  }
  c.RequestInterstitial();
  return false;
}

void AdmobManager::ShowRewardedAdWithInterstitial(std::function<void(bool)> callback) {
  auto& c = InterstitialAdController::Instance();
  if (!c.CanShow()) {
    // Without an ad the callback gets false at once, inside this call, and no load is requested
    // here, unlike in ShowInterstitial.
    if (callback) callback(false);
    return;
  }
  // Stored before ShowAd, so the callback is in place by the time the ad can close.
  c.ShowInterstitialRewardFun = std::move(callback);
  c.ShowAd();
}

bool AdmobManager::IsAdRewardReceive() {
  auto& c = RewardedAdController::Instance();
  if (c.CanShow()) return true;
  c.RequestRewarded();
  return false;
}

bool AdmobManager::ShowRewardedAd(std::function<void(bool)> callback) {
  return RewardedAdController::Instance().ShowRewardedAd(std::move(callback));
}

void AdmobManager::ShowBanner() {
  BannerViewController::Instance().ShowBanner();
}
void AdmobManager::HideBanner() {
  BannerViewController::Instance().HideBanner();
}
bool AdmobManager::IsBannerLoaded() {
  return BannerViewController::Instance().IsBannerLoaded();
}
int AdmobManager::ReturnBannerHight() {
  return BannerViewController::Instance().ReturnBannerHight();
}

void AdmobManager::OnAppStateChanged(bool foreground) {
  eng::log::Info("app state: {}", foreground ? "foreground" : "background");
  if (!foreground || !isAcceptProctol) return;
  const VideoAdManager* video = VideoAdManager::GetInstance();
  // The showing marks of both networks are checked so that an app-open ad is not stacked on
  // another full-screen ad. The video adapter may be absent, which counts as nothing showing.
  if (InterstitialAdController::Instance().isShowingInterstitialAds ||
      RewardedAdController::Instance().isShowingRewardAds ||
      AppOpenAdController::Instance().isShowingAppOpenAd ||
      (video && (video->isShowingRewardAds || video->isShowingInterstitialAds)))
    return;
  AppOpenAdController::Instance().ShowAd();
}

}  // namespace vireon
