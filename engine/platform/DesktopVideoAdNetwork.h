#pragma once
// The video-ad network on the desktop: placements map to formats, loads fetch creatives from
// the promotion host, showings go to the game's AdPresenter. Listener calls run on the
// backend's thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/DesktopAdCreatives.h"
#include "engine/platform/DesktopAdWorker.h"
#include "engine/platform/VideoAdNetwork.h"

namespace eng {

class DesktopVideoAdNetwork : public VideoAdNetwork {
 public:
  /// `placements`: placement id -> format (Rewarded or Interstitial).
  DesktopVideoAdNetwork(DesktopAdSettings settings, std::map<std::string, AdFormat> placements);
  ~DesktopVideoAdNetwork() override;

  bool IsSupported() const override { return true; }
  void Initialize(const std::string& gameId, bool testMode, VideoAdListener listener) override;
  void Load(const std::string& placement) override;
  void Show(const std::string& placement) override;

  std::string DumpJson() const;
  size_t Busy() const { return worker_->Busy() + events_->Busy(); }

 private:
  struct Slot {
    bool loading = false;
    bool ready = false;
    bool showWhenReady = false;
    AdCreative creative;
  };
  AdFormat FormatOf(const std::string& placement) const;
  void Present(const std::string& placement, AdCreative creative);  // main thread
  VideoAdListener Listener() const;

  std::shared_ptr<DesktopAdWorker> worker_;  // loads: slow (delay, HTTP)
  std::shared_ptr<DesktopAdWorker> events_;  // everything else: quick deliveries
  DesktopAdCreatives creatives_;             // worker thread only
  const DesktopAdSettings settings_;
  const std::map<std::string, AdFormat> placements_;
  mutable std::mutex mutex_;
  VideoAdListener listener_;
  bool initialized_ = false;
  std::map<std::string, Slot> slots_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace eng
