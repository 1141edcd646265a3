#pragma once
// How the reward panels ask for a rewarded video: one call with the placement name and a
// callback that runs once, on a later frame, on the main thread, with whether the video was
// watched to the end. The ad facade answers it; tests may put their own answerer in its place.
#include <functional>
#include <string>

namespace vireon {

class RewardVideo {
 public:
  using Done = std::function<void(bool watched)>;
  using Backend = std::function<void(const std::string& placement, Done done)>;

  /// Asks for a rewarded video for `placement` (the extra label is always empty).
  static void Show(const std::string& placement, Done done);
  /// Replaces the answerer (null: back to the ad facade).
  static void SetBackend(Backend backend);
};

}  // namespace vireon
