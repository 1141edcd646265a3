/*
 * Keeps at most one app-open ad ready, shows it on request and loads the next when it closes.
 * LoadAd and OnLoaded are tied together by a generation number, ShowAd takes the held ad, and its
 * closing events lead back to LoadAd. Results from the network pass through AdThread::OnMain
 * before the state changes.
 */
#include "game/ads/AppOpenAdController.h"

#include "engine/io/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Clock.h"
#include "game/ads/AdThread.h"
#include "game/ads/AdmobManager.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace {
eng::PrimaryAdNetwork* Net() {
  return eng::PlatformServices::primaryAds();
}
int64_t Now() {
  return eng::WallClock::Current().NowMs();
}
}  // namespace

AppOpenAdController& AppOpenAdController::Instance() {
  static AppOpenAdController c;
  return c;
}

void AppOpenAdController::LoadAd() {
  if (!Net() || !Net()->CanRequestAds()) return;
  if (appOpenAd) Net()->Destroy(appOpenAd);
  appOpenAd = 0;
  if (AdmobManager* m = AdmobManager::GetInstance()) m->ShowBanner();
  isLoading = true;
  // Each request gets its own number, and OnLoaded accepts only the latest. If request 2 starts
  // while 1 is pending, the ad from 1 is destroyed on arrival and isLoading stays set for 2.
  const int generation = ++generation_;
  Net()->Load(
      eng::AdFormat::AppOpen, GameConfig::hosts().ads.appOpenId,
      [this, generation](eng::AdId id, const std::string& error) {
        AdThread::OnMain([this, generation, id, error] { OnLoaded(generation, id, error); });
      });
}

void AppOpenAdController::OnLoaded(int generation, eng::AdId id, const std::string& error) {
  if (generation != generation_) {
    if (id && Net()) Net()->Destroy(id);
    return;
  }
  isLoading = false;
  if (!id) {
    eng::log::Info("app open ad failed to load: {}", error);
    return;
  }
  appOpenAd = id;
  // The lifetime counts from the arrival of the ad, not from the request. From that time on
  // CanShowAd refuses it, and the next ShowAd loads a replacement.
  _expireTime = Now() + TIMEOUT;
}

bool AppOpenAdController::CanShowAd() const {
  return Net() && appOpenAd && Now() < _expireTime && Net()->CanShow(appOpenAd);
}

void AppOpenAdController::ShowAd() {
  if (!Net() || !Net()->CanRequestAds()) return;
  if (!CanShowAd()) {
    eng::log::Info("App open ad is not ready yet.hen start to load;");
    LoadAd();
    return;
  }
  if (AdmobManager* m = AdmobManager::GetInstance()) m->HideBanner();
  // Set before Show, because AdmobManager reads it to avoid starting a second app-open ad when the
  // app returns to the foreground.
  isShowingAppOpenAd = true;
  const eng::AdId id = appOpenAd;
  // The ad is given up before it is shown. CanShowAd is then false during the showing, and a
  // LoadAd in that time does not destroy the ad on screen.
  appOpenAd = 0;
  eng::AdShowEvents ev;
  auto closed = [this] {
    AdThread::OnMain([this] {
      isShowingAppOpenAd = false;
      // Called here as well as in LoadAd, since LoadAd returns early when requests are not allowed
      // and the banner would then stay hidden.
      if (AdmobManager* m = AdmobManager::GetInstance()) m->ShowBanner();
      LoadAd();
    });
  };
  ev.onClosed = [closed](bool) { closed(); };
  ev.onFailedToOpen = [closed](const std::string& e) {
    eng::log::Info("app open ad failed to open: {}", e);
    closed();
  };
  Net()->Show(id, std::move(ev));
}

}  // namespace vireon
