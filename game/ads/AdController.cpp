#include "game/ads/AdController.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/time/Time.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/core/SDKManager.h"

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

AdController* AdController::Instance() {
  if (AdController* c = GetInstance()) return c;
  if (SDKManager::rootObject()) return SDKManager::AddSingleton<AdController>();
  eng::World* world = eng::World::Current();
  if (!world) return nullptr;
  eng::GameObject* go = world->CreateObject("AdController");
  world->DontDestroyOnLoad(go);
  AdController* c = go->AddComponent<AdController>();
  SetInstance(c);
  c->Init();
  return c;
}

void AdController::Init() {
  if (initDone_) return;
  initDone_ = true;
}

void AdController::OnDestroy() {}

void AdController::Update() {
  passTime += eng::Time::deltaTime;
  deltaInterstitialTime += eng::Time::deltaTime;
}

void AdController::Finish(AdCallback action, bool ok, AdType type) {
  if (!action) return;
  eng::MainThreadQueue::Shared().Post([action = std::move(action), ok, type] { action(ok, type); });
}

void AdController::SendRewardEvent(const std::string& event) {
  if (EventKey2.empty())
    OurGameAnalysis::Event(event, EventKey1);
  else
    OurGameAnalysis::Event(event, EventKey1, EventKey2);
}

void AdController::_ShowRewardAd(AdCallback action, std::string msg, std::string msg2) {
  actionRewardFun = action;
  EventKey1 = std::move(msg);
  EventKey2 = std::move(msg2);
  auto& controls = eng::DesktopAdControls::Shared();
  const eng::AdOutcome armed = controls.TakeRewarded();
  if (!controls.Fill("primary", "rewarded") && armed == eng::AdOutcome::None) {
    SendRewardEvent("OurAdsRewardAdShowFail");
    Finish(std::move(action), false, AdType::OurAd);
    return;
  }
  switch (armed) {
    case eng::AdOutcome::Watched:
      SendRewardEvent("AdMobRewardAdShowComplete");
      Finish(std::move(action), true, AdType::Admob);
      return;
    case eng::AdOutcome::Skipped:
    case eng::AdOutcome::Failed:
      Finish(std::move(action), false, AdType::Admob);
      return;
    case eng::AdOutcome::None:
      break;
  }
  showing_ = {true, true, AdType::Admob, std::move(action)};
}

void AdController::_ShowInterstitialAd(AdCallback action) {
  if (deltaInterstitialTime < kInterstitialSpacing) {
    eng::log::Info("AdController: interstitial asked {:.1f} s after the last one, nothing shown",
                   deltaInterstitialTime);
    actionInterFun = action;
    Finish(std::move(action), true, AdType::Admob);
    return;
  }
  deltaInterstitialTime = 0;
  actionInterFun = action;
  const eng::AdOutcome armed = eng::DesktopAdControls::Shared().TakeInterstitial();
  switch (armed) {
    case eng::AdOutcome::Watched:
    case eng::AdOutcome::Skipped:
      Finish(std::move(action), true, AdType::Admob);
      return;
    case eng::AdOutcome::Failed:
      Finish(std::move(action), false, AdType::OurAd);
      return;
    case eng::AdOutcome::None:
      break;
  }
  showing_ = {true, false, AdType::Admob, std::move(action)};
}

bool AdController::IsInterstitialLoaded() {
  return eng::DesktopAdControls::Shared().Fill("primary", "interstitial") &&
         eng::DesktopAdControls::Shared().PeekInterstitial() != eng::AdOutcome::Failed;
}

bool AdController::IsAppOpenAdCanShow() {
  return false;
}

bool AdController::AppOpenAdCanShow() {
  return IsInterstitialLoaded() || IsAppOpenAdCanShow();
}

bool AdController::IsShowing() const {
  return showing_.active;
}

bool AdController::WatchShowing() {
  if (!showing_.active) return false;
  Showing s = std::move(showing_);
  showing_ = {};
  if (s.rewarded) SendRewardEvent("AdMobRewardAdShowComplete");
  Finish(std::move(s.action), true, s.type);
  return true;
}

bool AdController::SkipShowing() {
  if (!showing_.active) return false;
  Showing s = std::move(showing_);
  showing_ = {};
  // An interstitial counts as shown once closed, however early.
  Finish(std::move(s.action), !s.rewarded, s.type);
  return true;
}

bool AdController::CloseShowing() {
  return SkipShowing();
}

std::string AdController::DumpJson() const {
  nlohmann::json j;
  j["passTime"] = passTime;
  j["deltaInterstitialTime"] = deltaInterstitialTime;
  j["deltaNetworkCheckTime"] = deltaNetworkCheckTime;
  j["networkFailedTimes"] = networkFailedTimes;
  j["EventKey1"] = EventKey1;
  j["EventKey2"] = EventKey2;
  j["showing"] = showing_.active;
  return j.dump();
}

}  // namespace vireon
