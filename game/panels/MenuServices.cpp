#include "game/panels/MenuServices.h"

#include "engine/io/Log.h"

namespace vireon {

void MenuServices::ShowRewardAd(const std::string& placement, const std::string& label2,
                                std::function<void(bool)> done) {
  eng::log::Info("MenuServices: no ad facade, the video {} is not shown", placement);
  if (done) done(false);
}

void MenuServices::Event(const std::string& name, const std::string& label) {
  eng::log::Info("analytics: {} {}", name, label);
}

}  // namespace vireon
