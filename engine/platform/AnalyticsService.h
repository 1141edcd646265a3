#pragma once
// Where analytics events go, as the platform offers it. Main thread.
#include <string>

namespace eng {

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void Init(const std::string& appName, bool isDebug) = 0;
  /// One event as a JSON object on one line (no newline); it carries a unique "id".
  virtual void Send(const std::string& jsonLine) = 0;
};

}  // namespace eng
