#pragma once
// Shared records of the ad-network interfaces: formats, ad handles and a showing's events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/PictureDecoder.h"

namespace eng {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

/// "banner", "interstitial", "rewarded", "appopen" (the driver's and the manifest's names).
const char* AdFormatName(AdFormat f);

/// A loaded full-screen ad held by the caller; 0 means none.
using AdId = int64_t;

/// Events of one showing. A backend delivers them on a thread of its own, each at most once,
/// in this order: opened or failedToOpen; then reward (rewarded formats); then closed.
struct AdShowEvents {
  std::function<void()> onOpened;
  std::function<void(const std::string& error)> onFailedToOpen;
  std::function<void(int amount, const std::string& type)> onReward;
  /// `completed`: the creative played to its end before the close.
  std::function<void(bool completed)> onClosed;
};

/// A creative as a backend received it (bytes of a picture or an animated picture), decoded
/// on the backend's thread when it loaded, so no frame decodes it.
struct AdCreative {
  std::string kind;  ///< "picture" or "clip"
  std::string name;  ///< the creative's file name on its host, for logs and dumps
  std::shared_ptr<const std::string> bytes;  ///< the file as served
  /// Its frames (one for a picture); empty for a built-in creative, drawn as a titled card.
  std::shared_ptr<const std::vector<DecodedPicture>> frames;
  float lengthSeconds = 5;  ///< how long a showing runs before it may close
  std::string title;        ///< text the overlay shows with the creative
};

}  // namespace eng
