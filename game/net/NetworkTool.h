#pragma once
// Internet check by fetching a small known document (the terms of service) from the document
// host. The result lands in INTERNET_CONNECTION on the thread that drains the request poster.
#include <functional>
#include <memory>
#include <string>

#include "engine/net/WebRequests.h"

namespace vireon {

class NetworkTool {
 public:
  /// Last result of CheckInternetConnection; true until a check has finished.
  static inline bool INTERNET_CONNECTION = true;

  /// The document host, e.g. "http://127.0.0.1:8080" (configuration; no trailing slash).
  static void Init(std::string documentHost);
  static const std::string& documentHost();
  /// documentHost() + "/protocol/tos.txt".
  static std::string TermsUrl();

  /// The platform's reachability, logged; no traffic.
  static bool IsNetworkReachability();
  /// One GET of the terms document. When it ends, INTERNET_CONNECTION becomes true unless the
  /// connection failed or the status was 400 or above; then `done` (optional) gets the flag.
  /// Dropping the returned request abandons the check (the flag is then left as it was).
  [[nodiscard]] static std::unique_ptr<eng::WebRequest> CheckInternetConnection(
      eng::WebRequests& web, std::function<void(bool)> done = {});

 private:
  static std::string& host();
};

}  // namespace vireon
