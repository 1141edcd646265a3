#pragma once
// What the menu asks of the ad facade and the analytics front: a rewarded video with its
// placement, and events with a label. Results of a video may arrive on another thread.
#include <functional>
#include <string>

namespace vireon {

class MenuServices {
 public:
  /// Requests a rewarded video; `done(success)` runs once, possibly off the main thread.
  static void ShowRewardAd(const std::string& placement, const std::string& label2,
                           std::function<void(bool)> done);
  /// Sends an analytics event ("" for no label).
  static void Event(const std::string& name, const std::string& label);
};

}  // namespace vireon
