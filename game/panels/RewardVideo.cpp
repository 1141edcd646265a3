/*
 * Hands each video request to the installed backend, or to the ad controller when none is set.
 */
#include "game/panels/RewardVideo.h"

#include "engine/io/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "game/ads/AdController.h"

namespace vireon {
namespace {
RewardVideo::Backend& Current() {
  static RewardVideo::Backend backend;
  return backend;
}

void AdFacade(const std::string& placement, RewardVideo::Done done) {
  if (AdController* ads = AdController::Instance()) {
    ads->_ShowRewardAd([done = std::move(done)](bool ok, AdType) { done(ok); }, placement, "");
    return;
  }
  // Without a world there is no facade: nothing is shown and nothing is earned.
  eng::log::Warn("RewardVideo: no ad service for {}", placement);
  // The refusal is posted rather than called directly, so the callback does not run inside Show
  // and callers see the same order as with a real video.
  eng::MainThreadQueue::Shared().Post([done = std::move(done)] { done(false); });
}
}  // namespace

void RewardVideo::Show(const std::string& placement, Done done) {
  // Calling an empty std::function throws, so a null callback becomes one that does nothing.
  if (!done) done = [](bool) {};
  if (Current())
    Current()(placement, std::move(done));
  else
    AdFacade(placement, std::move(done));
}

void RewardVideo::SetBackend(Backend backend) {
  Current() = std::move(backend);
}

}  // namespace vireon
