#include "game/panels/MenuServices.h"

#include "engine/io/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "game/ads/AdController.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/panels/PanelAds.h"
#include "game/ui/TipsEff.h"

namespace vireon {

void MenuServices::ShowRewardAd(const std::string& placement, const std::string& label2,
                                std::function<void(bool)> done) {
  AdController* ads = AdController::Instance();
  if (!ads) {
    eng::log::Warn("MenuServices: no ad facade, the video {} is not shown", placement);
    if (done) done(false);
    return;
  }
  ads->_ShowRewardAd(
      [done = std::move(done)](bool ok, AdType) {
        if (!ok)
          eng::MainThreadQueue::Shared().Post([] {
            if (TipsEff* t = TipsEff::Instance()) t->ShowTipsPanel(PanelAds::kNoReward);
          });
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
