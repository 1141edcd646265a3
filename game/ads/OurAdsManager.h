#pragma once
// House ads: the fallback when no network has an ad. Rationed per day in the preferences
// store: after one counted ad, another within the same or the next minute is refused, and
// after three counted ads of a kind the rest of the day is refused. Persistent; main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/ComponentSingleton.h"
#include "game/ads/AdsPanel.h"

namespace vireon {

class OurAdsManager : public eng::ComponentSingleton<OurAdsManager> {
  ENG_COMPONENT(OurAdsManager)
 public:
  eng::Handle<AdsPanel> adsPanel;  ///< the player (made on first use)

  static constexpr const char* kVideoCount = "DailyWatchOurAdsCount";
  static constexpr const char* kVideoStamp = "LastDailyWatchOurAdsTime";
  static constexpr const char* kInterCount = "DailyInterstitialOurAdsCount";
  static constexpr const char* kInterStamp = "LastDailyInterstitialOurAdsTime";

  /// A house interstitial; `callback` gets true once it is closed, false when refused.
  void ShowInterstitial(std::function<void(bool)> callback);
  /// A house video; `callback` gets true when watched to its end, false when refused or
  /// closed early.
  void ShowRewardedAd(std::function<void(bool)> callback);

  /// The time stamp of `ms` (since 1970): YYYYMMDDHHMM of the game's day (UTC+8).
  static int64_t Stamp(int64_t ms);
  /// Counts a watched video (VIDEO) or a closed interstitial (INTER) of today.
  static void CountShown(AdsPanel::AdType type);
  /// The player, made when needed.
  AdsPanel* Panel();
  std::string DumpJson() const;

 private:
  bool Ration(AdsPanel::AdType type);
};

}  // namespace vireon
