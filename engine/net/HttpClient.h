#pragma once
// Blocking HTTP(S) client over libcurl. Certificates are always verified (chain and host name).
// A "file://" URL is answered from the local file as a static server with Range support would
// answer (200/206/404/416, Content-Length, Content-Range), so the shipped level packages are a
// content source behind the same interface.
#include <atomic>
#include <functional>
#include <string_view>

#include "engine/net/HttpTypes.h"

namespace eng {

/// Receives a response as it streams. Both run on the calling thread of Perform.
struct HttpReceiver {
  /// Once, when the final response's headers are in (status, headers, contentLength set;
  /// body empty). Return false to stop the exchange (result Stopped).
  std::function<bool(const HttpResponse& head)> onHead;
  /// Each body block (at most request.blockSize bytes), in order. Return false to stop.
  /// When empty, the body is collected into HttpResponse::body.
  std::function<bool(std::string_view block)> onBlock;
};

class HttpClient {
 public:
  /// Runs one exchange on this thread and returns when it ends. `cancel`, when given, is checked
  /// on every block and from curl's progress callback (at least about once a second); raising it
  /// ends the exchange with Cancelled.
  static HttpResponse Perform(const HttpRequest& request, const HttpReceiver& receiver = {},
                              const std::atomic<bool>* cancel = nullptr);
  /// Whether `url` is a "file://" URL (answered from the local file system).
  static bool IsFileUrl(std::string_view url);
};

}  // namespace eng
