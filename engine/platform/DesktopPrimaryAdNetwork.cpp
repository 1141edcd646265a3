/*
 * Keeps full-screen ads by id and one banner, using two threads: slow fetches run on worker_,
 * short callbacks on events_, so a long download does not delay an event. A full-screen ad goes
 * from Load into the map, is marked shown by Show, and is erased when its showing ends. The map,
 * the consent answer and the app-state listener are shared under mutex_; the banner has no lock
 * and belongs to the main thread, so a fetched banner creative is posted there. Ads armed in
 * DesktopAdControls skip the fetch.
 */
#include "engine/platform/DesktopPrimaryAdNetwork.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/platform/AdPresenter.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/platform/DesktopAdShowing.h"
#include "engine/platform/MainThreadQueue.h"

namespace eng {
namespace {

constexpr const char* kNetwork = "primary";

// Only looks at the armed outcome, so Load and CanShow can ask repeatedly; Show uses TakeArm for
// the same choice. Formats other than rewarded and interstitial have no armed outcome.
AdOutcome PeekArm(AdFormat f) {
  auto& c = DesktopAdControls::Shared();
  if (f == AdFormat::Rewarded) return c.PeekRewarded();
  if (f == AdFormat::Interstitial) return c.PeekInterstitial();
  return AdOutcome::None;
}

AdOutcome TakeArm(AdFormat f) {
  auto& c = DesktopAdControls::Shared();
  if (f == AdFormat::Rewarded) return c.TakeRewarded();
  if (f == AdFormat::Interstitial) return c.TakeInterstitial();
  return AdOutcome::None;
}

}  // namespace

DesktopPrimaryAdNetwork::DesktopPrimaryAdNetwork(DesktopAdSettings settings)
    : worker_(std::make_shared<DesktopAdWorker>("primary ad loads")),
      events_(std::make_shared<DesktopAdWorker>("primary ad events")),
      creatives_(kNetwork, settings),
      settings_(std::move(settings)) {}

DesktopPrimaryAdNetwork::~DesktopPrimaryAdNetwork() {
  *life_ = false;
  // Tasks capture a bare this, so both threads must be joined while the mutex, the map and the
  // creatives still exist. A showing may still hold events_ afterwards, but a stopped worker drops
  // what it is given.
  worker_->Stop();
  events_->Stop();
}

int DesktopPrimaryAdNetwork::LoadDelay() const {
  // The two delays add up: 200 ms from the settings and 300 ms from the controls hold a load back
  // for 500 ms.
  return settings_.loadDelayMs + DesktopAdControls::Shared().LoadDelayMs();
}

void DesktopPrimaryAdNetwork::UpdateConsentInfo(bool,
                                                std::function<void(const std::string&)> done) {
  events_->Run([done = std::move(done)] {
    if (done) done("");
  });
}

// The exact opposite of CanRequestAds: when consent is required, both change together once
// consentGiven_ is set.
bool DesktopPrimaryAdNetwork::ConsentFormRequired() const {
  std::lock_guard lock(mutex_);
  return settings_.consentRequired && !consentGiven_;
}

void DesktopPrimaryAdNetwork::LoadAndShowConsentForm(
    std::function<void(const std::string&)> dismissed) {
  // The desktop form has one answer: the player consents.
  events_->Run([this, dismissed = std::move(dismissed)] {
    {
      std::lock_guard lock(mutex_);
      consentGiven_ = true;
    }
    // Called after the lock is released, so the callback may ask CanRequestAds, which takes the
    // same non-recursive mutex.
    if (dismissed) dismissed("");
  });
}

bool DesktopPrimaryAdNetwork::CanRequestAds() const {
  std::lock_guard lock(mutex_);
  return !settings_.consentRequired || consentGiven_;
}

void DesktopPrimaryAdNetwork::Initialize(
    const std::string&, std::function<void(std::vector<std::pair<std::string, bool>>)> done) {
  events_->Run([this, done = std::move(done)] {
    if (done) done({{"desktop", !settings_.hostBase.empty()}});
  });
}

AdId DesktopPrimaryAdNetwork::Insert(AdFormat format, AdCreative creative) {
  std::lock_guard lock(mutex_);
  // Ids start at 1, which leaves 0 free for Load to report a failure.
  const AdId id = nextId_++;
  ads_[id] = Ad{format, std::move(creative), false};
  return id;
}

void DesktopPrimaryAdNetwork::Load(AdFormat format, const std::string&,
                                   std::function<void(AdId, const std::string&)> done) {
  // An armed outcome is the driver's scripted ad: it is there at once, no request.
  if (MainThreadQueue::Shared().IsMainThread() && PeekArm(format) != AdOutcome::None) {
    const AdId id = Insert(format, DesktopAdCreatives::BuiltIn(format, kNetwork));
    if (done) done(id, "");
    return;
  }
  worker_->Run([this, format, done = std::move(done)] {
    // Sleep returns false only when the worker is stopping; the load then ends without calling
    // done.
    if (!worker_->Sleep(LoadDelay())) return;
    AdCreative creative;
    std::string error;
    if (!creatives_.Fetch(format, worker_->cancel(), creative, error)) {
      if (done) done(0, error);
      return;
    }
    const AdId id = Insert(format, std::move(creative));
    if (done) done(id, "");
  });
}

bool DesktopPrimaryAdNetwork::CanShow(AdId id) const {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end() || it->second.shown) return false;
  // While the driver has a rewarded outcome armed, the next rewarded request must reach the
  // rewarded video, not an interstitial standing in for it.
  if (it->second.format == AdFormat::Interstitial &&
      DesktopAdControls::Shared().PeekRewarded() != AdOutcome::None)
    return false;
  return true;
}

void DesktopPrimaryAdNetwork::Show(AdId id, AdShowEvents events) {
  auto showing = std::make_shared<DesktopAdShowing>(events_, std::move(events));
  showing->network = kNetwork;
  {
    std::lock_guard lock(mutex_);
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.shown) {
      // onEnded is not set yet, which matters because mutex_ is held here and that handler locks
      // it again.
      showing->Failed("the ad is not loaded or was already shown");
      return;
    }
    // Marked before presenting, so a second Show or a CanShow for this id is refused while the ad
    // is on screen.
    it->second.shown = true;
    showing->format = it->second.format;
    showing->creative = it->second.creative;
  }
  showing->rewarded = showing->format == AdFormat::Rewarded;
  showing->autoOutcome = TakeArm(showing->format);
  // The entry stays in the map until the showing ends. The weak pointer expires with the network,
  // so a showing that outlives it does not touch the map.
  showing->onEnded = [this, id, life = std::weak_ptr<bool>(life_)] {
    if (life.expired()) return;
    std::lock_guard lock(mutex_);
    ads_.erase(id);
  };
  if (showing->autoOutcome == AdOutcome::Failed) {
    showing->Failed("the ad failed to open (forced by the driver)");
    return;
  }
  AdPresenter* presenter = AdPresenter::Current();
  if (!presenter || !presenter->Present(showing)) showing->Failed("nothing can draw the ad");
}

void DesktopPrimaryAdNetwork::Destroy(AdId id) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  // An ad already shown is left alone here; onEnded removes it.
  if (it != ads_.end() && !it->second.shown) ads_.erase(it);
}

void DesktopPrimaryAdNetwork::CreateBanner(const std::string& unitId, int widthDp) {
  banner_ = Banner{};
  banner_.exists = true;
  banner_.unitId = unitId;
  banner_.widthDp = std::max(widthDp, 1);
  // A new generation makes a load begun for the previous view miss its target when its creative
  // arrives.
  ++bannerGeneration_;
  RefreshBanner();
}

void DesktopPrimaryAdNetwork::LoadBanner(bool collapsible,
                                         std::function<void(const std::string&)> loaded,
                                         std::function<void()> clicked) {
  if (!banner_.exists) {
    if (loaded) events_->Run([loaded] { loaded("no banner view"); });
    return;
  }
  banner_.collapsible = collapsible;
  banner_.clicked = std::move(clicked);
  const int generation = bannerGeneration_;
  // The generation is copied on the main thread and compared there again in the posted step. If
  // view 3 is destroyed during the fetch, the counter reads 4 and the creative is dropped. loaded
  // still reports success in that case, since it tells of the fetch, not of the view.
  worker_->Run([this, generation, loaded = std::move(loaded), life = std::weak_ptr<bool>(life_)] {
    if (!worker_->Sleep(LoadDelay())) return;
    AdCreative creative;
    std::string error;
    const bool ok = creatives_.Fetch(AdFormat::Banner, worker_->cancel(), creative, error);
    if (ok) {
      // The view is the main thread's; the creative goes there before the network reports.
      MainThreadQueue::Shared().Post([this, generation, creative, life] {
        if (life.expired() || generation != bannerGeneration_ || !banner_.exists) return;
        banner_.loaded = true;
        banner_.creative = creative;
        RefreshBanner();
      });
    }
    if (loaded) loaded(ok ? std::string() : error);
  });
}

void DesktopPrimaryAdNetwork::ShowBanner() {
  banner_.hidden = false;
  RefreshBanner();
}

void DesktopPrimaryAdNetwork::HideBanner() {
  banner_.hidden = true;
  RefreshBanner();
}

void DesktopPrimaryAdNetwork::DestroyBanner() {
  banner_ = Banner{};
  ++bannerGeneration_;
  RefreshBanner();
}

bool DesktopPrimaryAdNetwork::HasBanner() const {
  return banner_.exists;
}

int DesktopPrimaryAdNetwork::BannerHeightPx() const {
  if (!banner_.exists) return 0;
  // An anchored adaptive banner: about 15 % of its width, between 50 and 90 units; the
  // desktop has one pixel per unit.
  const int dp = std::clamp(static_cast<int>(std::lround(banner_.widthDp * 0.15)), 50, 90);
  // Width 320 gives 48, raised to 50; 400 gives 60; 728 gives 109, cut to 90. A collapsible banner
  // adds 10 after the clamp, so it can reach 100.
  return banner_.collapsible ? dp + 10 : dp;
}

void DesktopPrimaryAdNetwork::RefreshBanner() {
  AdPresenter* presenter = AdPresenter::Current();
  if (!presenter) return;
  // Height 0 with a null creative takes the strip away. Every banner change except LoadBanner's
  // new flag and click handler ends here; those two reach the presenter with the next refresh.
  const bool visible = banner_.exists && banner_.loaded && !banner_.hidden;
  presenter->SetBanner(visible ? BannerHeightPx() : 0, visible ? &banner_.creative : nullptr,
                       banner_.clicked);
}

void DesktopPrimaryAdNetwork::SetAppStateListener(std::function<void(bool)> listener) {
  std::lock_guard lock(mutex_);
  appState_ = std::move(listener);
}

void DesktopPrimaryAdNetwork::NotifyAppState(bool foreground) {
  std::function<void(bool)> listener;
  {
    std::lock_guard lock(mutex_);
    listener = appState_;
  }
  if (listener) {
    events_->Run([listener, foreground] { listener(foreground); });
    // Waits up to a second for the whole event queue, not just this call. From the events thread
    // itself WaitIdle returns false at once instead of waiting on itself.
    events_->WaitIdle(1000);
  }
}

// Call it on the main thread: the banner is read without a lock.
std::string DesktopPrimaryAdNetwork::DumpJson() const {
  nlohmann::json j;
  nlohmann::json ads = nlohmann::json::array();
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, ad] : ads_)
      ads.push_back({{"id", id},
                     {"format", AdFormatName(ad.format)},
                     {"creative", ad.creative.name},
                     {"shown", ad.shown}});
    j["consentGiven"] = consentGiven_;
  }
  j["ads"] = std::move(ads);
  j["banner"] = {{"exists", banner_.exists},           {"unit", banner_.unitId},
                 {"collapsible", banner_.collapsible}, {"loaded", banner_.loaded},
                 {"hidden", banner_.hidden},           {"heightPx", BannerHeightPx()}};
  j["fetches"] = creatives_.fetches();
  return j.dump();
}

}  // namespace eng
