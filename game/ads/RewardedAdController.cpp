/*
 * Holds one rewarded video of the primary network and takes it through load, show and close.
 * Network events are queued to the main thread through AdThread, and the state changes there. Each
 * load carries a generation number, so the result of a superseded load is recognised and
 * discarded. Closing a showing delivers its result and asks for the next video.
 */
#include "game/ads/RewardedAdController.h"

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

RewardedAdController& RewardedAdController::Instance() {
  static RewardedAdController c;
  return c;
}

void RewardedAdController::RequestRewarded() {
  if (!Net() || isCachingReward || !Net()->CanRequestAds()) return;
  isCachingReward = true;
  Load();
}

void RewardedAdController::Load() {
  if (rewardedAd) Net()->Destroy(rewardedAd);
  rewardedAd = 0;
  // Makes any load still in flight stale. If load 1 is pending when ServeNow starts load 2, the
  // result tagged 1 no longer matches.
  const int generation = ++generation_;
  Net()->Load(
      eng::AdFormat::Rewarded, GameConfig::hosts().ads.rewardedId,
      [this, generation](eng::AdId id, const std::string& error) {
        AdThread::OnMain([this, generation, id, error] { OnLoaded(generation, id, error); });
      });
}

void RewardedAdController::OnLoaded(int generation, eng::AdId id, const std::string& error) {
  if (generation != generation_) {
    // A late ad is destroyed here because nothing else holds its id. The marks stay untouched:
    // they belong to the newer load.
    if (id && Net()) Net()->Destroy(id);
    return;
  }
  isCachingReward = false;
  isShowingRewardAds = false;
  if (!id) {
    eng::log::Info("rewarded ad failed to load: {}", error);
    return;
  }
  rewardedAd = id;
}

bool RewardedAdController::CanShow() const {
  return Net() && rewardedAd && Net()->CanShow(rewardedAd);
}

bool RewardedAdController::ShowRewardedAd(std::function<void(bool)> callback) {
  if (!CanShow()) return false;
  ShowVideoRewardFun = std::move(callback);
  isRewarded = false;
  isShowingRewardAds = true;
  const eng::AdId id = rewardedAd;
  // Given up before Show, so CanShow turns false and a Load during the showing does not destroy
  // the ad on screen.
  rewardedAd = 0;
  eng::AdShowEvents ev;
  ev.onReward = [this](int amount, const std::string& type) {
    AdThread::OnMain([this, amount, type] {
      eng::log::Info("Rewarded ad granted a reward: {} {}", amount, type);
      isRewarded = true;
    });
  };
  ev.onClosed = [this](bool) { AdThread::OnMain([this] { OnClosed(); }); };
  ev.onFailedToOpen = [this](const std::string& e) {
    AdThread::OnMain([this, e] { OnFailedToOpen(e); });
  };
  Net()->Show(id, std::move(ev));
  return true;
}

void RewardedAdController::OnClosed() {
  isShowingRewardAds = false;
  isCachingReward = false;
  // Taken out and cleared before the call, so a callback that starts another showing keeps the new
  // function it stores.
  if (auto f = std::move(ShowVideoRewardFun)) {
    ShowVideoRewardFun = nullptr;
    f(isRewarded);
  }
  // Does nothing if the callback has already started a load, as isCachingReward is then set again.
  RequestRewarded();
}

// Reports false to the waiting caller; unlike OnClosed, this path starts no new load itself.
void RewardedAdController::OnFailedToOpen(const std::string& error) {
  isShowingRewardAds = false;
  if (auto f = std::move(ShowVideoRewardFun)) {
    ShowVideoRewardFun = nullptr;
    f(false);
  }
  eng::log::Info("rewarded ad failed to open: {}", error);
}

void RewardedAdController::ServeNow() {
  if (!Net() || !Net()->CanRequestAds()) return;
  isCachingReward = true;
  Load();
}

}  // namespace vireon
