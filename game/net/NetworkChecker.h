#pragma once
// Network watch: HEAD probes of well-known sites in rotation. A failed probe moves the rotation
// to the next site; only the first three of the four configured sites are ever probed.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/WebRequests.h"

namespace vireon {

class NetworkChecker {
 public:
  /// Probe targets (configuration).
  static inline std::array<std::string, 4> commonurls = {
      "https://www.google.com", "https://www.bing.com", "https://www.baidu.com",
      "https://www.wikipedia.org"};
  /// Rotation counter; advanced by each failed probe.
  static inline int urlindex = 0;
  static constexpr int kProbeTimeoutMs = 10000;

  static void Init(std::array<std::string, 4> urls) { commonurls = std::move(urls); }

  /// One HEAD probe of commonurls[urlindex % 3] with a 10 s time-out; `onComplete` (optional)
  /// gets the result on the poster's thread. Dropping the returned request releases it early.
  [[nodiscard]] static std::unique_ptr<eng::WebRequest> CheckGoogleConnectivity(
      eng::WebRequests& web, std::function<void(bool)> onComplete = {});
};

}  // namespace vireon
