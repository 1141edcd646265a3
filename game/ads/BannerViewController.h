#pragma once
// The primary network's bottom banner in two forms: the standard one (during a run) and the
// collapsible one (in the menu), each from its own ad unit. Main thread.

namespace vireon {

class BannerViewController {
 public:
  static BannerViewController& Instance();

  bool isBannerShow = false;
  bool isBannerOrigin = false;  ///< true: the standard form; false: the collapsible form

  /// Switches to the standard banner (nothing when one exists or ads may not be requested).
  void LoadAdOrigin();
  /// Switches to the collapsible banner (nothing when one exists or ads may not be requested).
  void LoadAd();
  /// Loads the banner in its current form: collapsible unless isBannerOrigin.
  void DefaultLoadAd();
  void SetIsBannerOrigin(bool origin) { isBannerOrigin = origin; }

  void ShowBanner();
  void HideBanner();
  bool IsBannerLoaded() const { return loaded_; }
  bool HasBanner() const;
  /// The banner's height in pixels; 0 without a banner.
  int ReturnBannerHight() const;
  /// Banner loads that finished (tests).
  int loads() const { return loads_; }

 private:
  void Create(bool collapsible);
  void Reload();  // after a click: the same form again
  bool loaded_ = false;
  int loads_ = 0;
  int generation_ = 0;
};

}  // namespace vireon
