#pragma once
// How the desktop ad backends put a showing on screen: the game draws it. A backend hands the
// presenter a showing; the presenter draws the creative, a countdown and a close control, and
// reports back through the showing. Main thread.
#include <functional>
#include <memory>

#include "engine/platform/AdTypes.h"
#include "engine/platform/DesktopAdControls.h"

namespace eng {

class AdShowing {
 public:
  virtual ~AdShowing() = default;
  AdFormat format = AdFormat::Interstitial;
  std::string network;  ///< "primary" or "video"
  AdCreative creative;
  /// Rewarded formats grant their reward only when played to the end.
  bool rewarded = false;
  /// The driver's armed outcome: the presenter ends the showing by itself next frame.
  AdOutcome autoOutcome = AdOutcome::None;
  /// The showing is on screen (once).
  virtual void Opened() = 0;
  /// The player closed it; `completed` when it had played to its end (once; ends the showing).
  virtual void Closed(bool completed) = 0;
  /// It could not be drawn (once; ends the showing).
  virtual void Failed(const std::string& error) = 0;
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  /// The presenter the desktop backends use (null: showings fail to open, banners stay
  /// invisible). Set by the game at start-up; main thread.
  static AdPresenter* Current();
  static void SetCurrent(AdPresenter* presenter);

  /// Puts a showing on screen. Returns false when it cannot (the backend reports a failure).
  virtual bool Present(std::shared_ptr<AdShowing> showing) = 0;
  /// The strip at the bottom of the window: shown with its height in pixels, or hidden (0).
  /// `onClick` runs (main thread) when the player taps it.
  virtual void SetBanner(int heightPx, const AdCreative* creative,
                         std::function<void()> onClick) = 0;
};

}  // namespace eng
