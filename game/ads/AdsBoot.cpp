/*
 * Connects the ad code to its platform services and creates the ad components. Setup keeps the
 * run's options, fills each empty service slot with a desktop backend and registers StartServices
 * with SDKManager. StartServices needs a current world and adds the components in a fixed order.
 * Both work on one static State, whose flags keep the installation and the creation from being
 * done twice.
 */
#include "game/ads/AdsBoot.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/platform/AnalyticsSender.h"
#include "engine/platform/DesktopAppLinks.h"
#include "engine/platform/DesktopInstalledApps.h"
#include "engine/platform/DesktopPrimaryAdNetwork.h"
#include "engine/platform/DesktopVideoAdNetwork.h"
#include "engine/platform/PlatformServices.h"
#include "game/ads/AdController.h"
#include "game/ads/AdOverlay.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/OurAdsManager.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/ads/PromoManager.h"
#include "game/ads/VideoAdManager.h"
#include "game/core/GameConfig.h"
#include "game/core/SDKManager.h"
#include "game/net/NetworkChecker.h"

namespace vireon {
namespace {

struct State {
  eng::PrefsStore* prefs = nullptr;
  bool headless = true;
  bool setup = false;
  bool started = false;
};
State& S() {
  static State s;
  return s;
}

// Like SDKManager::AddSingleton, on a holder object when there is no root.
template <class T>
T* AddService(eng::GameObject* holder) {
  // `holder` is used only when there is no root, so it may be null otherwise.
  if (SDKManager::rootObject()) return SDKManager::AddSingleton<T>();
  if (T* existing = T::GetInstance()) return existing;
  T* t = holder->AddComponent<T>();
  // The instance is registered before Init, so code reached from Init that looks the service up
  // finds this one. An existing instance was returned above without a second Init.
  Singleton<T>::SetInstance(t);
  t->Init();
  return t;
}

}  // namespace

eng::PrefsStore* AdsBoot::Prefs() {
  return S().prefs;
}
bool AdsBoot::headless() {
  return S().headless;
}

void AdsBoot::Setup(const AdsBootOptions& o) {
  State& s = S();
  // These two are taken on every call, ahead of the guard, so a repeated Setup changes the store
  // and the headless flag while the installed backends stay. `quit` is used by the first call
  // alone.
  s.prefs = o.prefs;
  s.headless = o.headless;
  if (s.setup) return;
  s.setup = true;
  const HostSettings& hosts = GameConfig::hosts();
  eng::DesktopAdSettings ads;
  ads.hostBase = hosts.promotionServer;
  ads.fillRate = hosts.desktop.adFillRate;
  ads.loadDelayMs = hosts.desktop.adLoadDelayMs;
  ads.consentRequired = hosts.desktop.adConsentRequired;
  // Here and below, a service that is already installed is left in place, so a caller can supply
  // its own before Setup.
  if (!eng::PlatformServices::primaryAds())
    eng::PlatformServices::SetPrimaryAds(std::make_unique<eng::DesktopPrimaryAdNetwork>(ads));
  // The map tells the desktop backend which format each configured placement id stands for.
  if (!eng::PlatformServices::videoAds())
    eng::PlatformServices::SetVideoAds(std::make_unique<eng::DesktopVideoAdNetwork>(
        ads, std::map<std::string, eng::AdFormat>{
                 {hosts.ads.videoRewardedPlacementId, eng::AdFormat::Rewarded},
                 {hosts.ads.videoInterstitialPlacementId, eng::AdFormat::Interstitial}}));
  if (!eng::PlatformServices::links())
    eng::PlatformServices::SetLinks(std::make_unique<eng::DesktopAppLinks>(o.quit));
  if (!eng::PlatformServices::installedApps())
    eng::PlatformServices::SetInstalledApps(
        std::make_unique<eng::DesktopInstalledApps>(hosts.desktop.installedApps));
  if (!eng::PlatformServices::analytics()) {
    eng::AnalyticsSenderSettings a;
    a.file = GameConfig::persistentDataPath() / "analytics.jsonl";
    a.stateFile = GameConfig::persistentDataPath() / "analytics.sent";
    a.collectorUrl = hosts.desktop.analyticsCollector;
    eng::PlatformServices::SetAnalytics(std::make_unique<eng::AnalyticsSender>(a));
  }
  NetworkChecker::Init(hosts.probeSites);
  // Only registered here; the components are created when the starter runs.
  SDKManager::AddServiceStarter([] { StartServices(); });
}

void AdsBoot::StartServices() {
  State& s = S();
  if (s.started) return;
  eng::World* world = eng::World::Current();
  // Returns before `started` is set, so a call made too early can be repeated once a world exists.
  if (!world) return;
  s.started = true;
  eng::GameObject* holder = nullptr;
  if (!SDKManager::rootObject()) {
    // Kept across scene loads, as the services on it must outlive the scene they were created in.
    holder = world->CreateObject("AdServices");
    world->DontDestroyOnLoad(holder);
  }
  AdOverlay::Instance();
  // The house player now, so its clip is decoded long before a panel asks for it.
  if (OurAdsManager* house = OurAdsManager::Instance()) house->Panel();
  AddService<VideoAdManager>(holder);
  AddService<AdmobManager>(holder);
  AddService<AdController>(holder);
  AddService<PromoManager>(holder);
  OurGameAnalysis::Init("Vireon2", false);
}

void AdsBoot::Shutdown() {
  eng::PlatformServices::Shutdown();
}

}  // namespace vireon
