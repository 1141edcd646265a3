/*
 * Keeps one ad slot per placement and reports its progress to a single listener. Load fills a slot
 * on worker_, Show empties it and hands the creative to the presenter, and closing or failing
 * comes back through events_. A Show that arrives during a load is remembered in the slot and
 * carried out by the load's own task, which posts the presenting to the main thread. Slots and
 * listener are shared under mutex_, which is released before a listener is called.
 */
#include "engine/platform/DesktopVideoAdNetwork.h"

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/platform/AdPresenter.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/platform/DesktopAdShowing.h"
#include "engine/platform/MainThreadQueue.h"

namespace eng {
namespace {
constexpr const char* kNetwork = "video";
}

DesktopVideoAdNetwork::DesktopVideoAdNetwork(DesktopAdSettings settings,
                                             std::map<std::string, AdFormat> placements)
    : worker_(std::make_shared<DesktopAdWorker>("video ad loads")),
      events_(std::make_shared<DesktopAdWorker>("video ad events")),
      creatives_(kNetwork, settings),
      settings_(std::move(settings)),
      placements_(std::move(placements)) {}

DesktopVideoAdNetwork::~DesktopVideoAdNetwork() {
  *life_ = false;
  // Queued tasks and showing handlers use a bare this, so both threads are joined before the slots
  // and the listener go away.
  worker_->Stop();
  events_->Stop();
}

AdFormat DesktopVideoAdNetwork::FormatOf(const std::string& placement) const {
  auto it = placements_.find(placement);
  // A placement missing from the map counts as an interstitial, for fetching as well as for
  // presenting.
  return it == placements_.end() ? AdFormat::Interstitial : it->second;
}

// Returns a copy so that the caller can invoke it without the lock. It must not be called with
// mutex_ held, because the mutex is not recursive.
VideoAdListener DesktopVideoAdNetwork::Listener() const {
  std::lock_guard lock(mutex_);
  return listener_;
}

void DesktopVideoAdNetwork::Initialize(const std::string& gameId, bool, VideoAdListener listener) {
  {
    std::lock_guard lock(mutex_);
    // Stored before the task is queued, so the task finds it when it reports the result. An empty
    // game id still keeps the listener, which is how it hears of the failure.
    listener_ = std::move(listener);
  }
  events_->Run([this, gameId] {
    const VideoAdListener l = Listener();
    if (gameId.empty()) {
      if (l.onInitFailed) l.onInitFailed("INVALID_ARGUMENT", "empty game id");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      initialized_ = true;
    }
    if (l.onInitComplete) l.onInitComplete();
  });
}

void DesktopVideoAdNetwork::Load(const std::string& placement) {
  const AdFormat format = FormatOf(placement);
  auto& controls = DesktopAdControls::Shared();
  const AdOutcome armed =
      format == AdFormat::Rewarded ? controls.PeekRewarded() : controls.PeekInterstitial();
  // With an outcome armed, the slot is filled at once and onLoaded runs before Load returns. The
  // outcome is only peeked at; Present takes it.
  if (MainThreadQueue::Shared().IsMainThread() && armed != AdOutcome::None) {
    {
      std::lock_guard lock(mutex_);
      Slot& s = slots_[placement];
      s.loading = false;
      s.ready = true;
      s.creative = DesktopAdCreatives::BuiltIn(format, kNetwork);
    }
    const VideoAdListener l = Listener();
    if (l.onLoaded) l.onLoaded(placement);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    Slot& s = slots_[placement];
    // Repeated loads of a placement share the fetch under way and get one report. ready is not
    // cleared, so an ad already in the slot can still be shown while its replacement loads.
    if (s.loading) return;
    s.loading = true;
  }
  worker_->Run([this, placement, format] {
    if (!worker_->Sleep(settings_.loadDelayMs + DesktopAdControls::Shared().LoadDelayMs())) return;
    AdCreative creative;
    std::string error;
    const bool ok = creatives_.Fetch(format, worker_->cancel(), creative, error);
    bool showNow = false;
    {
      std::lock_guard lock(mutex_);
      Slot& s = slots_[placement];
      s.loading = false;
      s.ready = ok;
      if (ok) s.creative = creative;
      // The pending Show is taken and cleared in one locked step, so it is answered once. Say
      // Load, then Show, then a good fetch: showNow becomes true, ready goes true and back to
      // false because this ad is already spoken for, onLoaded fires, and Present is posted. After
      // a failed fetch the listener gets onLoadFailed first, then onShowFailed.
      showNow = s.showWhenReady;
      s.showWhenReady = false;
      if (showNow && ok) s.ready = false;
    }
    const VideoAdListener l = Listener();
    if (!ok) {
      if (l.onLoadFailed) l.onLoadFailed(placement, error);
      if (showNow && l.onShowFailed)
        l.onShowFailed(placement, "the ad could not be loaded: " + error);
      return;
    }
    if (l.onLoaded) l.onLoaded(placement);
    if (showNow) {
      MainThreadQueue::Shared().Post(
          [this, placement, creative, life = std::weak_ptr<bool>(life_)] {
            // Present belongs to the main thread, and the network may be gone by the time the post
            // runs; the weak pointer has then expired.
            if (!life.expired()) Present(placement, creative);
          });
    }
  });
}

void DesktopVideoAdNetwork::Show(const std::string& placement) {
  AdCreative creative;
  {
    std::lock_guard lock(mutex_);
    // An unknown placement gets an empty slot here and so falls through to NOT_READY, delivered on
    // the events thread.
    Slot& s = slots_[placement];
    if (!s.ready) {
      if (s.loading) {
        s.showWhenReady = true;  // shown as soon as it arrives
        return;
      }
      events_->Run([this, placement] {
        const VideoAdListener l = Listener();
        if (l.onShowFailed) l.onShowFailed(placement, "NOT_READY");
      });
      return;
    }
    // Each load serves one showing; a second Show needs another Load first.
    s.ready = false;
    creative = s.creative;
  }
  Present(placement, std::move(creative));
}

void DesktopVideoAdNetwork::Present(const std::string& placement, AdCreative creative) {
  AdShowEvents events;
  // Both handlers fetch the listener when they fire, so one set by a later Initialize receives the
  // event.
  events.onFailedToOpen = [this, placement](const std::string& error) {
    const VideoAdListener l = Listener();
    if (l.onShowFailed) l.onShowFailed(placement, error);
  };
  events.onClosed = [this, placement](bool completed) {
    const VideoAdListener l = Listener();
    if (l.onShowComplete) l.onShowComplete(placement, completed);
  };
  auto showing = std::make_shared<DesktopAdShowing>(events_, std::move(events));
  showing->network = kNetwork;
  showing->format = FormatOf(placement);
  showing->creative = std::move(creative);
  showing->rewarded = showing->format == AdFormat::Rewarded;
  auto& controls = DesktopAdControls::Shared();
  // Taken rather than peeked at, so the armed outcome is spent on this showing even if no
  // presenter accepts it.
  showing->autoOutcome = showing->rewarded ? controls.TakeRewarded() : controls.TakeInterstitial();
  if (showing->autoOutcome == AdOutcome::Failed) {
    showing->Failed("the ad failed to open (forced by the driver)");
    return;
  }
  AdPresenter* presenter = AdPresenter::Current();
  if (!presenter || !presenter->Present(showing)) showing->Failed("nothing can draw the ad");
}

std::string DesktopVideoAdNetwork::DumpJson() const {
  nlohmann::json j;
  // Held to the end, so the flag and all slots come from the same moment.
  std::lock_guard lock(mutex_);
  j["initialized"] = initialized_;
  nlohmann::json slots = nlohmann::json::object();
  for (const auto& [placement, s] : slots_)
    slots[placement] = {{"loading", s.loading},
                        {"ready", s.ready},
                        {"showWhenReady", s.showWhenReady},
                        {"creative", s.creative.name}};
  j["placements"] = std::move(slots);
  j["fetches"] = creatives_.fetches();
  return j.dump();
}

}  // namespace eng
