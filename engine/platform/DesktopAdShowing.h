#pragma once
// One showing of a desktop backend: what the presenter reports on the main thread is handed
// to the backend's worker, which delivers the network-style events from there.
#include <functional>
#include <memory>

#include "engine/platform/AdPresenter.h"
#include "engine/platform/DesktopAdWorker.h"

namespace eng {

class DesktopAdShowing : public AdShowing {
 public:
  DesktopAdShowing(std::shared_ptr<DesktopAdWorker> worker, AdShowEvents events);
  void Opened() override;
  void Closed(bool completed) override;
  void Failed(const std::string& error) override;
  /// Runs on the main thread when the showing ends (closed or failed), before the events.
  std::function<void()> onEnded;
  bool ended() const { return ended_; }

 private:
  std::shared_ptr<DesktopAdWorker> worker_;
  AdShowEvents events_;
  bool opened_ = false;  // main thread
  bool ended_ = false;   // main thread
};

}  // namespace eng
