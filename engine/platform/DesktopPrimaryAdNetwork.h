#pragma once
// The primary ad network on the desktop: consent and start-up answer after a short while on
// the backend's thread, full-screen loads fetch creatives from the promotion host
// (DesktopAdCreatives), showings go to the game's AdPresenter, and the banner is a strip the
// presenter draws at the bottom of the window. Callbacks run on the backend's thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/DesktopAdCreatives.h"
#include "engine/platform/DesktopAdWorker.h"
#include "engine/platform/PrimaryAdNetwork.h"

namespace eng {

class DesktopPrimaryAdNetwork : public PrimaryAdNetwork {
 public:
  explicit DesktopPrimaryAdNetwork(DesktopAdSettings settings);
  ~DesktopPrimaryAdNetwork() override;

  void UpdateConsentInfo(bool tagUnderAgeOfConsent,
                         std::function<void(const std::string&)> done) override;
  bool ConsentFormRequired() const override;
  void LoadAndShowConsentForm(std::function<void(const std::string&)> dismissed) override;
  bool CanRequestAds() const override;
  void Initialize(const std::string& appId,
                  std::function<void(std::vector<std::pair<std::string, bool>>)> done) override;
  void Load(AdFormat format, const std::string& unitId,
            std::function<void(AdId, const std::string&)> done) override;
  bool CanShow(AdId id) const override;
  void Show(AdId id, AdShowEvents events) override;
  void Destroy(AdId id) override;
  void CreateBanner(const std::string& unitId, int widthDp) override;
  void LoadBanner(bool collapsible, std::function<void(const std::string&)> loaded,
                  std::function<void()> clicked) override;
  void ShowBanner() override;
  void HideBanner() override;
  void DestroyBanner() override;
  bool HasBanner() const override;
  int BannerHeightPx() const override;
  void SetAppStateListener(std::function<void(bool)> listener) override;

  /// The app went to the background (false) or came back (true): the driver and the window.
  void NotifyAppState(bool foreground);
  /// Ads held and the banner, as a JSON object text.
  std::string DumpJson() const;
  /// Tasks still running on the backend's thread (tests).
  size_t Busy() const { return worker_->Busy() + events_->Busy(); }

 private:
  struct Ad {
    AdFormat format = AdFormat::Interstitial;
    AdCreative creative;
    bool shown = false;
  };
  struct Banner {
    bool exists = false;
    std::string unitId;
    int widthDp = 0;
    bool collapsible = false;
    bool loaded = false;
    bool hidden = false;
    AdCreative creative;
    std::function<void()> clicked;
  };
  AdId Insert(AdFormat format, AdCreative creative);
  void RefreshBanner();  // main thread: tells the presenter what to draw
  int LoadDelay() const;

  std::shared_ptr<DesktopAdWorker> worker_;  // loads: slow (delay, HTTP)
  std::shared_ptr<DesktopAdWorker> events_;  // everything else: quick deliveries
  DesktopAdCreatives creatives_;             // worker thread only
  const DesktopAdSettings settings_;
  mutable std::mutex mutex_;
  std::map<AdId, Ad> ads_;
  AdId nextId_ = 1;
  bool consentGiven_ = false;
  Banner banner_;                       // main thread
  int bannerGeneration_ = 0;            // main thread: a load for an older view is ignored
  std::function<void(bool)> appState_;  // guarded by mutex_
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);  // posted work checks it
};

}  // namespace eng
