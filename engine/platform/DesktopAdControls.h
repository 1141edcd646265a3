#pragma once
// What the desktop ad backends do when asked for an ad: fill per network and format, load
// delay, forced failures, and the outcome of the next showing. The driver (`ad ...`) and the
// configuration set them; the backends read them from their own threads. Thread-safe.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace eng {

/// How a showing ends when nobody acts on its overlay (driver `ad rewarded ok|skip|fail`).
enum class AdOutcome {
  None,     ///< nothing armed: the overlay stays until the player or the driver acts
  Watched,  ///< played to its end, then closed
  Skipped,  ///< closed before its end
  Failed,   ///< failed to open
};

std::string_view AdOutcomeName(AdOutcome o);

class DesktopAdControls {
 public:
  /// Networks: "primary", "video". Formats: "banner", "interstitial", "rewarded", "appopen".
  static DesktopAdControls& Shared();

  /// Every network and format has fill (on) or answers "no fill" (off).
  void SetFillAll(bool on);
  void SetFill(const std::string& network, const std::string& format, bool on);
  bool Fill(const std::string& network, const std::string& format) const;

  /// The next load of that network and format fails with a network error (once).
  void FailNextLoad(const std::string& network, const std::string& format);
  /// True once for each FailNextLoad.
  bool TakeLoadFailure(const std::string& network, const std::string& format);

  /// Extra time every load takes before its request starts, milliseconds.
  void SetLoadDelayMs(int ms);
  int LoadDelayMs() const;

  /// Outcome of the next rewarded / interstitial showing (consumed by that showing).
  void ArmRewarded(AdOutcome o);
  void ArmInterstitial(AdOutcome o);
  AdOutcome TakeRewarded();
  AdOutcome TakeInterstitial();
  AdOutcome PeekRewarded() const;
  AdOutcome PeekInterstitial() const;

  /// Back to the defaults: fill everywhere, no delay, nothing armed.
  void Reset();

 private:
  static std::string Key(const std::string& network, const std::string& format);

  mutable std::mutex mutex_;
  bool fillAll_ = true;
  std::map<std::string, bool> fill_;
  std::map<std::string, int> failLoads_;
  int loadDelayMs_ = 0;
  AdOutcome rewarded_ = AdOutcome::None;
  AdOutcome interstitial_ = AdOutcome::None;
};

}  // namespace eng
