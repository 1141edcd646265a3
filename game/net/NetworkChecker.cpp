/*
 * Sends one HEAD probe to the current site and reports success or failure through a callback,
 * moving a shared counter on after a failure.
 */
#include "game/net/NetworkChecker.h"

#include "engine/io/Log.h"

namespace vireon {

std::unique_ptr<eng::WebRequest> NetworkChecker::CheckGoogleConnectivity(
    eng::WebRequests& web, std::function<void(bool)> onComplete) {
  eng::HttpRequest req;
  req.url = commonurls[static_cast<size_t>(urlindex % 3)];
  req.method = eng::HttpMethod::Head;
  req.totalTimeoutMs = kProbeTimeoutMs;
  eng::WebRequestCallbacks cb;
  cb.onDone = [onComplete = std::move(onComplete)](const eng::HttpResponse& r) {
    if (r.ok()) {
      eng::log::Info("Network is ok....");
      if (onComplete) onComplete(true);
      return;
    }
    eng::log::Info("Network failed....");
    // Advanced before the callback, so a probe started from there already uses the next site: a
    // counter of 4 picks index 1, then 5 picks index 2.
    ++urlindex;
    if (onComplete) onComplete(false);
  };
  return web.Send(std::move(req), std::move(cb));
}

}  // namespace vireon
