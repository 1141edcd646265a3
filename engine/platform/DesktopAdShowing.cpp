/*
 * Passes a showing's events from the presenter to the ad worker, waiting up to a second for
 * delivery. The opened_ and ended_ flags drop repeated calls, and whichever of Closed or Failed
 * comes first ends the showing.
 */
#include "engine/platform/DesktopAdShowing.h"

namespace eng {
namespace {
constexpr int kDeliverMs = 1000;  // events are a few posts: far less in practice
}

DesktopAdShowing::DesktopAdShowing(std::shared_ptr<DesktopAdWorker> worker, AdShowEvents events)
    : worker_(std::move(worker)), events_(std::move(events)) {}

void DesktopAdShowing::Opened() {
  if (opened_ || ended_) return;
  opened_ = true;
  if (auto f = events_.onOpened) worker_->Run(std::move(f));
  worker_->WaitIdle(kDeliverMs);
}

void DesktopAdShowing::Closed(bool completed) {
  if (ended_) return;
  ended_ = true;
  if (onEnded) onEnded();
  const bool reward = rewarded && completed;
  // One task carries both events, keeping the reward ahead of the close; the copied callbacks do
  // not depend on this object.
  worker_->Run([events = events_, reward, completed] {
    if (reward && events.onReward) events.onReward(10, "coins");
    if (events.onClosed) events.onClosed(completed);
  });
  worker_->WaitIdle(kDeliverMs);
}

void DesktopAdShowing::Failed(const std::string& error) {
  if (ended_) return;
  ended_ = true;
  if (onEnded) onEnded();
  worker_->Run([f = events_.onFailedToOpen, error] {
    if (f) f(error);
  });
  worker_->WaitIdle(kDeliverMs);
}

}  // namespace eng
