#pragma once
// What the panels ask of the ad facade and the analytics front, the one way they ask it: a
// rewarded video with its placement (run end, currencies, skins, sign-in, wheel), an
// interstitial, an analytics event. The outcome of a video always reaches the caller through
// the main-thread queue, on a later frame.
#include <functional>
#include <string>
#include <vector>

#include "game/ads/OurGameAnalysis.h"

namespace vireon {

class PanelAds {
 public:
  /// The outcome of a rewarded video: whether the reward was earned.
  using Result = std::function<void(bool)>;
  /// Keys of the interface table (UiText). The tip when a video was shown but gave no reward
  /// (closed early).
  static constexpr const char* kNoReward = "tip.no_reward";
  /// The tip when no video could be shown at all (none loaded, or it failed to open).
  static constexpr const char* kNoVideo = "tip.no_video";
  /// The tip of a video button whose allowance for today is spent.
  static constexpr const char* kDailyLimit = "tip.daily_limit";
  /// Who serves the videos: the ad facade (AdController) by default; unit tests put their own
  /// player here.
  using RewardBackend = std::function<void(Result, const std::string& placement)>;

  /// A rewarded video for `placement`; `done` runs once on the main thread.
  static void ShowRewardAd(Result done, const std::string& placement);
  /// An interstitial whose result nobody waits for.
  static void ShowInterstitialAd();
  /// An interstitial; `answered` runs once on the main thread when the facade has decided
  /// (shown, spaced out or none to show). The showing may still be on screen then: see
  /// AdOnScreen.
  static void ShowInterstitialAd(std::function<void()> answered);
  /// An advertisement (a network's or a house ad) covers the game now.
  static bool AdOnScreen();
  /// An analytics event with a label.
  static void Event(const std::string& name, const std::string& label);
  /// An analytics event about the run that just ended or died: its value and where it stood.
  static void Event(const std::string& name, const std::string& label, const std::string& value,
                    const RunPoint& at);

  /// Replaces the video source (null: back to the ad facade).
  static void SetRewardBackend(RewardBackend backend);
  /// Placement names of every video asked for so far, in order (dumps, tests).
  static const std::vector<std::string>& requested();
  /// Analytics events sent so far as "name label" (dumps, tests).
  static const std::vector<std::string>& events();
  static void ClearLog();
};

}  // namespace vireon
