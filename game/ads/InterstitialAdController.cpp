/*
 * Takes one interstitial through loading, showing and loading again. RequestInterstitial starts a
 * load, OnLoaded stores the id, and ShowAd passes that id to the network, which answers with
 * OnClosed or OnFailedToOpen. Both hand the outcome to the one-shot callback, and a close also
 * requests the next ad.
 */
#include "game/ads/InterstitialAdController.h"

#include "engine/io/Log.h"
#include "engine/platform/PlatformServices.h"
#include "game/ads/AdThread.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace {
eng::PrimaryAdNetwork* Net() {
  return eng::PlatformServices::primaryAds();
}
}  // namespace

InterstitialAdController& InterstitialAdController::Instance() {
  static InterstitialAdController c;
  return c;
}

void InterstitialAdController::RequestInterstitial() {
  if (!Net() || !Net()->CanRequestAds() || isCachingInter) return;
  isShowingInterstitialAds = false;
  isCachingInter = true;
  Load();
}

void InterstitialAdController::Load() {
  // The held ad is destroyed before its id is lost, which keeps it to one ad at a time.
  if (interstitialAd) Net()->Destroy(interstitialAd);
  interstitialAd = 0;
  const int generation = ++generation_;
  Net()->Load(
      eng::AdFormat::Interstitial, GameConfig::hosts().ads.interstitialId,
      [this, generation](eng::AdId id, const std::string& error) {
        AdThread::OnMain([this, generation, id, error] { OnLoaded(generation, id, error); });
      });
}

void InterstitialAdController::OnLoaded(int generation, eng::AdId id, const std::string& error) {
  if (generation != generation_) {
    // A newer load has started since, so nobody will hold this ad; it is destroyed here. The
    // loading flag stays set because it now belongs to the newer load.
    if (id && Net()) Net()->Destroy(id);  // a load that was dropped
    return;
  }
  isCachingInter = false;
  // Id 0 means failure. No retry starts here, but the cleared flag lets the next request through.
  if (!id) {
    eng::log::Info("interstitial ad failed to load: {}", error);
    return;
  }
  interstitialAd = id;
}

bool InterstitialAdController::CanShow() const {
  return Net() && interstitialAd && Net()->CanShow(interstitialAd);
}

void InterstitialAdController::ShowAd() {
  if (!CanShow()) {
    eng::log::Info("Interstitial ad is not ready yet.");
    return;
  }
  isShowingInterstitialAds = true;
  const eng::AdId id = interstitialAd;
  // Cleared before Show, so a load started during the showing does not destroy the ad on screen
  // and CanShow turns false at once.
  interstitialAd = 0;
  eng::AdShowEvents ev;
  ev.onClosed = [this](bool) { AdThread::OnMain([this] { OnClosed(); }); };
  ev.onFailedToOpen = [this](const std::string& e) {
    AdThread::OnMain([this, e] { OnFailedToOpen(e); });
  };
  Net()->Show(id, std::move(ev));
}

void InterstitialAdController::OnClosed() {
  isShowingInterstitialAds = false;
  // Moved out and cleared before the call, so it runs once and may itself install a new callback.
  if (auto f = std::move(ShowInterstitialRewardFun)) {
    ShowInterstitialRewardFun = nullptr;
    f(true);
  }
  RequestInterstitial();
}

void InterstitialAdController::OnFailedToOpen(const std::string& error) {
  isShowingInterstitialAds = false;
  if (auto f = std::move(ShowInterstitialRewardFun)) {
    ShowInterstitialRewardFun = nullptr;
    f(false);
  }
  eng::log::Info("interstitial ad failed to open: {}", error);
}

void InterstitialAdController::ServeNow() {
  if (!Net() || !Net()->CanRequestAds()) return;
  isShowingInterstitialAds = false;
  // Skips the check for a running load; the new generation number in Load turns that one's result
  // stale.
  isCachingInter = true;
  Load();
}

}  // namespace vireon
