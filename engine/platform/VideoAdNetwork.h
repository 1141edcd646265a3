#pragma once
// The video-ad network as the game sees it: start-up with a game id, and placements (a
// rewarded video, an interstitial) that are loaded and shown by id. Results come through the
// listener, possibly on a thread of the network. An Android backend implements the same
// interface over the network's SDK.
#include <functional>
#include <string>

namespace eng {

struct VideoAdListener {
  std::function<void()> onInitComplete;
  std::function<void(const std::string& error, const std::string& message)> onInitFailed;
  std::function<void(const std::string& placement)> onLoaded;
  std::function<void(const std::string& placement, const std::string& error)> onLoadFailed;
  /// `completed`: watched to the end (false: skipped).
  std::function<void(const std::string& placement, bool completed)> onShowComplete;
  std::function<void(const std::string& placement, const std::string& error)> onShowFailed;
};

class VideoAdNetwork {
 public:
  virtual ~VideoAdNetwork() = default;
  /// The network runs on this device.
  virtual bool IsSupported() const = 0;
  /// Starts the network; the listener receives every later result (kept until destruction).
  virtual void Initialize(const std::string& gameId, bool testMode, VideoAdListener listener) = 0;
  virtual void Load(const std::string& placement) = 0;
  /// Shows the placement's loaded ad; with none ready (still loading) the network shows it as
  /// soon as it arrives, or reports a show failure.
  virtual void Show(const std::string& placement) = 0;
};

}  // namespace eng
