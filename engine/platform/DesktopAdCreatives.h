#pragma once
// Where the desktop ad backends get their ads: a small manifest on the promotion host
// ("ads/manifest.json") lists creatives per network and format; each load fetches one creative
// over HTTP, so loads take real time and fail when the host is unreachable. Fill rate, delay
// and forced failures come from the settings and DesktopAdControls. Loads run on the
// backend's worker thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AdTypes.h"

namespace eng {

struct DesktopAdSettings {
  std::string hostBase;  ///< base URL of the promotion host, ending in "/"; empty: every load fails
  std::string manifestPath = "ads/manifest.json";  ///< relative to hostBase
  double fillRate = 1.0;                           ///< share of loads that get an ad (0 to 1)
  int loadDelayMs = 300;         ///< time a load takes before its request starts, milliseconds
  int timeoutMs = 10000;         ///< cap on each HTTP exchange, milliseconds
  bool consentRequired = false;  ///< the primary network asks for consent with a form
  uint32_t seed = 0;             ///< fill-rate draws; 0 picks a random seed
};

class DesktopAdCreatives {
 public:
  DesktopAdCreatives(std::string network, DesktopAdSettings settings);

  /// One load (blocking; call on the worker): fetches the creative and decodes it. False with
  /// `error` on no fill, a forced failure, an unreachable host, a bad manifest (fetched again
  /// by the next load) or a creative that cannot be fetched or decoded. Never throws.
  bool Fetch(AdFormat format, const std::atomic<bool>& cancel, AdCreative& out, std::string& error);
  /// The creative of an armed load (the driver's scripted ad): drawn by the overlay, no bytes.
  static AdCreative BuiltIn(AdFormat format, std::string_view network);

  const DesktopAdSettings& settings() const { return settings_; }
  /// Loads fetched so far (tests).
  int fetches() const { return fetches_; }

 private:
  struct Entry {
    std::string format, kind, file, title;
    float length = 5;
  };
  bool FetchOnce(AdFormat format, const std::atomic<bool>& cancel, AdCreative& out,
                 std::string& error);
  bool LoadManifest(const std::atomic<bool>& cancel, std::string& error);

  std::string network_;
  DesktopAdSettings settings_;
  std::mt19937 rng_;
  std::vector<Entry> entries_;  // this network's creatives; worker thread only
  bool haveManifest_ = false;
  size_t next_ = 0;
  std::atomic<int> fetches_{0};
};

}  // namespace eng
