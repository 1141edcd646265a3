/*
 * Passes the menu's video requests to AdController and its events to OurGameAnalysis. A video that
 * gives nothing also gets a tip, posted to the main thread because the result may arrive on
 * another one.
 */
#include "game/panels/MenuServices.h"

#include "engine/io/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "game/ads/AdController.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/core/UiText.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RewardPanelKit.h"

namespace vireon {

void MenuServices::ShowRewardAd(const std::string& placement, const std::string& label2,
                                std::function<void(bool)> done) {
  AdController* ads = AdController::Instance();
  if (!ads) {
    eng::log::Warn("MenuServices: no ad facade, the video {} is not shown", placement);
    if (done) done(false);
    return;
  }
  // The count before the request tells the two failures apart: with 4 begun here, 4 again when the
  // tip runs means no video appeared, and 5 means one began but gave no reward.
  const int begun = ads->ShowingsBegun();
  ads->_ShowRewardAd(
      [done = std::move(done), begun](bool ok, AdType) {
        // Why nothing was given: the video never appeared, or it was closed early.
        if (!ok)
          eng::MainThreadQueue::Shared().Post([begun] {
            const AdController* a = AdController::GetInstance();
            const bool seen = a && a->ShowingsBegun() != begun;
            RewardPanelKit::Tip(UiText::Get(seen ? PanelAds::kNoReward : PanelAds::kNoVideo));
          });
        // Runs on whichever thread delivered the result, without waiting for the posted tip.
        if (done) done(ok);
      },
      placement, label2);
}

void MenuServices::Event(const std::string& name, const std::string& label) {
  if (label.empty())
    OurGameAnalysis::Event(name);
  else
    OurGameAnalysis::Event(name, label);
}

}  // namespace vireon
