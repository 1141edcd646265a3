/*
 * Routes the panels' ad and analytics calls to AdController and OurGameAnalysis, and logs video
 * placements and event names in one shared state. A rewarded video goes to the replacement backend
 * if one is set, otherwise to the facade; either way its answer passes through the same
 * main-thread post.
 */
#include "game/panels/PanelAds.h"
#include "game/core/UiText.h"
#include "game/panels/RewardPanelKit.h"

#include "engine/io/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "game/ads/AdController.h"
#include "game/ads/OurGameAnalysis.h"

namespace vireon {
namespace {
struct State {
  PanelAds::RewardBackend backend;
  std::vector<std::string> requested;
  std::vector<std::string> events;
};
State& S() {
  static State s;
  return s;
}

// Counted without starting the ad services (unit tests run none).
int ShowingsBegun() {
  const AdController* ads = AdController::GetInstance();
  return ads ? ads->ShowingsBegun() : 0;
}
}  // namespace

void PanelAds::ShowRewardAd(Result done, const std::string& placement) {
  S().requested.push_back(placement);
  // Taken before the request so that the answer can tell why there was no reward: with 4 showings
  // begun here, still 4 at the answer means none appeared (kNoVideo), while 5 means one did
  // (kNoReward).
  const int begun = ShowingsBegun();
  // Whatever thread the answer comes back on, the panels only hear it on the main thread.
  Result posted = [done = std::move(done), begun](bool ok) {
    eng::MainThreadQueue::Shared().Post([done, ok, begun] {
      // A video that gave nothing says why: it never appeared, or it was closed early.
      if (!ok)
        RewardPanelKit::Tip(
            UiText::Get(ShowingsBegun() == begun ? PanelAds::kNoVideo : PanelAds::kNoReward));
      if (done) done(ok);
    });
  };
  if (S().backend) {
    S().backend(std::move(posted), placement);
    return;
  }
  AdController* ads = AdController::Instance();
  if (!ads) {
    eng::log::Error("reward video {}: no ad facade", placement);
    // Even this failure goes through the queue, so the caller sees the tip and done(false) later,
    // never inside its own call.
    posted(false);
    return;
  }
  ads->_ShowRewardAd([posted](bool ok, AdType) { posted(ok); }, placement, "");
}

void PanelAds::ShowInterstitialAd() {
  if (AdController* ads = AdController::Instance()) ads->_ShowInterstitialAd([](bool, AdType) {});
}

void PanelAds::ShowInterstitialAd(std::function<void()> answered) {
  AdController* ads = AdController::Instance();
  if (!ads) {
    // With no facade the answer comes inside this call, so the caller must be ready for it before
    // calling.
    if (answered) answered();
    return;
  }
  ads->_ShowInterstitialAd([answered = std::move(answered)](bool, AdType) {
    if (answered) answered();
  });
}

bool PanelAds::AdOnScreen() {
  const AdController* ads = AdController::Instance();
  return ads && ads->IsShowing();
}

void PanelAds::Event(const std::string& name, const std::string& label) {
  S().events.push_back(name + " " + label);
  OurGameAnalysis::Event(name, label);
}

void PanelAds::Event(const std::string& name, const std::string& label, const std::string& value,
                     const RunPoint& at) {
  // The log keeps only the name and label; the value and run point go to analytics alone.
  S().events.push_back(name + " " + label);
  OurGameAnalysis::Event(name, label, value, at);
}

void PanelAds::SetRewardBackend(RewardBackend backend) {
  S().backend = std::move(backend);
}
const std::vector<std::string>& PanelAds::requested() {
  return S().requested;
}
const std::vector<std::string>& PanelAds::events() {
  return S().events;
}
void PanelAds::ClearLog() {
  S().requested.clear();
  S().events.clear();
}

}  // namespace vireon
