/*
 * Runs the rewarded and interstitial placements of the video-ad network. Init registers the
 * listener, and a completed start requests both placements. Each placement moves from idle to
 * loading to ready through its two marks, which the request methods use to avoid asking twice.
 * Showing clears the marks and starts the next load at once, while the show results arrive later
 * and settle the callback and the showing marks.
 */
#include "game/ads/VideoAdManager.h"

#include "engine/io/Log.h"
#include "engine/platform/PlatformServices.h"
#include "game/ads/AdThread.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace {
eng::VideoAdNetwork* Net() {
  return eng::PlatformServices::videoAds();
}
}  // namespace

void VideoAdManager::Init() {
  if (isInit) return;
  // Set before the network is checked, so an unsupported network is not tried again on a later
  // call.
  isInit = true;
  const auto& ids = GameConfig::hosts().ads;
  gameID = ids.videoGameId;
  RewardedAdID = ids.videoRewardedPlacementId;
  InterstitialID = ids.videoInterstitialPlacementId;
  eng::VideoAdNetwork* net = Net();
  if (!net || !net->IsSupported()) return;
  // The component outlives the network's callbacks only through the handle checks below.
  eng::Handle<VideoAdManager> self(this);
  // Queues fn for the main thread and looks the manager up only when it runs there, so an event
  // that arrives after the manager is gone is dropped.
  auto onMain = [self](auto fn) {
    AdThread::OnMain([self, fn] {
      if (VideoAdManager* m = self.get()) fn(*m);
    });
  };
  eng::VideoAdListener l;
  l.onInitComplete = [onMain] {
    onMain([](VideoAdManager& m) {
      m.RequestRewardedAd();
      m.RequestInterstitialAd();
    });
  };
  // Needs no trip through the main-thread queue, as it touches no state of the manager.
  l.onInitFailed = [](const std::string& error, const std::string& message) {
    eng::log::Warn("video ad network failed to start: {} {}", error, message);
  };
  l.onLoaded = [onMain](const std::string& p) {
    onMain([p](VideoAdManager& m) { m.OnLoaded(p); });
  };
  l.onLoadFailed = [onMain](const std::string& p, const std::string& e) {
    onMain([p, e](VideoAdManager& m) { m.OnLoadFailed(p, e); });
  };
  l.onShowComplete = [onMain](const std::string& p, bool completed) {
    onMain([p, completed](VideoAdManager& m) { m.OnShowComplete(p, completed); });
  };
  l.onShowFailed = [onMain](const std::string& p, const std::string& e) {
    onMain([p, e](VideoAdManager& m) { m.OnShowFailed(p, e); });
  };
  net->Initialize(gameID, false, std::move(l));
}

// A no-op while a video is loading or ready. A mark left set by mistake would block every later
// load, which is why each outcome has to clear or move it.
void VideoAdManager::RequestRewardedAd() {
  if (!Net() || isCachingReward || isCacheRewardFinish) return;
  isCacheRewardFinish = false;
  isCachingReward = true;
  Net()->Load(RewardedAdID);
}

void VideoAdManager::RequestInterstitialAd() {
  if (!Net() || isCachingInterstitial || isCacheInterstitialFinish) return;
  isCacheInterstitialFinish = false;
  isCachingInterstitial = true;
  Net()->Load(InterstitialID);
}

void VideoAdManager::OnLoaded(const std::string& placement) {
  if (placement == RewardedAdID) {
    isCacheRewardFinish = true;
    isCachingReward = false;
  } else if (placement == InterstitialID) {
    isCacheInterstitialFinish = true;
    isCachingInterstitial = false;
  }
}

void VideoAdManager::OnLoadFailed(const std::string& placement, const std::string& error) {
  if (placement == RewardedAdID) {
    // Back to idle, so the next request or show call can load again; no retry is started here.
    isCacheRewardFinish = isCachingReward = false;
  } else if (placement == InterstitialID) {
    isCacheInterstitialFinish = isCachingInterstitial = false;
  }
  eng::log::Info("video ad {} failed to load: {}", placement, error);
}

// Without a network it returns and the callback is never called, so a caller must not wait on it.
void VideoAdManager::ShowRewardedAd(std::function<void(bool)> callback) {
  if (!Net()) return;
  if (isCachingReward || isCacheRewardFinish) {
    // Stored before Show, so the result finds it however soon it comes.
    ShowVideoRewardFun = std::move(callback);
    isShowingRewardAds = true;
    Net()->Show(RewardedAdID);
    // With both marks cleared, the request below passes its guard and the next video loads while
    // this one is on screen.
    isCachingReward = isCacheRewardFinish = false;
    RequestRewardedAd();
    return;
  }
  isShowingRewardAds = false;
  RequestRewardedAd();
}

void VideoAdManager::ShowInterstitialAd() {
  if (!Net()) return;
  if (isCachingInterstitial || isCacheInterstitialFinish) {
    isShowingInterstitialAds = true;
    Net()->Show(InterstitialID);
    isCachingInterstitial = isCacheInterstitialFinish = false;
    RequestInterstitialAd();
    return;
  }
  RequestInterstitialAd();
}

void VideoAdManager::OnShowComplete(const std::string& placement, bool completed) {
  isShowingRewardAds = false;
  if (placement == RewardedAdID) {
    // The member is emptied before the call, so a callback that shows another video can store its
    // own function without losing it.
    if (auto f = std::move(ShowVideoRewardFun)) {
      ShowVideoRewardFun = nullptr;
      f(completed);
    }
    isCachingReward = isCacheRewardFinish = false;
    RequestRewardedAd();
  } else if (placement == InterstitialID) {
    isCachingInterstitial = isCacheInterstitialFinish = false;
    isShowingInterstitialAds = false;
    RequestInterstitialAd();
  }
}

// Tells a waiting rewarded caller false. The loading and ready marks are left alone: they already
// describe the load started when the showing began.
void VideoAdManager::OnShowFailed(const std::string& placement, const std::string& error) {
  eng::log::Info("video ad {} failed to show: {}", placement, error);
  if (placement == RewardedAdID) {
    if (auto f = std::move(ShowVideoRewardFun)) {
      ShowVideoRewardFun = nullptr;
      f(false);
    }
    isShowingRewardAds = false;
  } else if (placement == InterstitialID) {
    isShowingInterstitialAds = false;
  }
}

}  // namespace vireon
