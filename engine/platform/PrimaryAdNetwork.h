#pragma once
// The primary ad network as the game sees it: the consent flow, start-up, a bottom banner in a
// standard and a collapsible form, and full-screen interstitial, rewarded and app-open ads.
// Every callback may run on a thread of the network; callers move the results to their own
// thread. An Android backend implements the same interface over the network's SDK.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/AdTypes.h"

namespace eng {

class PrimaryAdNetwork {
 public:
  virtual ~PrimaryAdNetwork() = default;

  // Consent. `done` gets an empty string on success, else the error.
  virtual void UpdateConsentInfo(bool tagUnderAgeOfConsent,
                                 std::function<void(const std::string& error)> done) = 0;
  virtual bool ConsentFormRequired() const = 0;
  /// Loads the form and shows it if still required; `dismissed` gets a form error or "".
  virtual void LoadAndShowConsentForm(std::function<void(const std::string& error)> dismissed) = 0;
  /// Ads may be requested (consent given or not needed).
  virtual bool CanRequestAds() const = 0;

  /// Starts the network; `done` gets each adapter's name and whether it is ready.
  virtual void Initialize(const std::string& appId,
                          std::function<void(std::vector<std::pair<std::string, bool>>)> done) = 0;

  /// Loads one full-screen ad; `done` gets its id (0 on failure) and an error text.
  virtual void Load(AdFormat format, const std::string& unitId,
                    std::function<void(AdId, const std::string& error)> done) = 0;
  /// The ad is held, unexpired on the network's side and not shown yet.
  virtual bool CanShow(AdId id) const = 0;
  /// Shows a loaded ad; events as AdShowEvents says.
  virtual void Show(AdId id, AdShowEvents events) = 0;
  /// Releases a loaded ad (nothing when already shown or unknown).
  virtual void Destroy(AdId id) = 0;

  // Banner: one view at the bottom of the screen.
  /// Creates the view for `unitId`, `widthDp` wide (replacing any view).
  virtual void CreateBanner(const std::string& unitId, int widthDp) = 0;
  /// Loads the view's ad; `collapsible` adds the "collapsible" = "bottom" request extra.
  /// `loaded` gets "" or the error; `clicked` runs when the player taps the banner.
  virtual void LoadBanner(bool collapsible, std::function<void(const std::string& error)> loaded,
                          std::function<void()> clicked) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void DestroyBanner() = 0;
  virtual bool HasBanner() const = 0;
  /// Height of the banner view in pixels; 0 without one.
  virtual int BannerHeightPx() const = 0;

  /// The app came to the foreground (true) or went to the background (false).
  virtual void SetAppStateListener(std::function<void(bool foreground)> listener) = 0;
};

}  // namespace eng
