#pragma once
// The analytics front the whole game uses: named events with a label, or a label and a value.
// Each event is written as one JSON line to "analytics.jsonl" in the data folder (and handed to
// the collector sender when one is configured). Main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace vireon {

struct AnalyticsEvent {
  int64_t time = 0;   ///< wall clock, ms since 1970
  std::string name;   ///< event name as the caller gave it
  std::string label;  ///< empty for the one-argument form
  std::string value;  ///< only in the three-argument form
  bool hasValue = false;
};

class OurGameAnalysis {
 public:
  /// Once at start-up; events sent before it still go to the file.
  static void Init(const std::string& appName, bool isDebug);
  static void Event(const std::string& eventName);
  static void Event(const std::string& eventName, const std::string& lable);
  static void Event(const std::string& eventName, const std::string& lable,
                    const std::string& value);

  /// Events of this run, oldest first (`dump analytics`).
  static const std::vector<AnalyticsEvent>& RunEvents();
  /// This run's events as one JSON line.
  static std::string DumpJson();
  /// Number of events of this run with that name (and label, when given).
  static int Count(const std::string& eventName, const std::string& label = {});
  /// Forgets this run's events (tests); the file keeps them.
  static void ClearRunEvents();
};

}  // namespace vireon
