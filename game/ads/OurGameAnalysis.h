#pragma once
// The analytics front the whole game uses: named events with a label, or a label and a value.
// Each event is written as one JSON line to "analytics.jsonl" in the data folder (and handed to
// the collector sender when one is configured), with the id of the player who sent it (kept in
// "analytics.player" in the data folder, so returns on later days can be told). Main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace vireon {

/// Where a run stood when it ended or died.
struct RunPoint {
  float songTime = 0;  ///< the line's clock, song seconds
  float percent = 0;   ///< share of the song reached, 0 to 100
};

struct AnalyticsEvent {
  int64_t time = 0;   ///< wall clock, ms since 1970
  std::string name;   ///< event name as the caller gave it
  std::string label;  ///< empty for the one-argument form
  std::string value;  ///< only in the three-argument form
  bool hasValue = false;
  bool hasRun = false;  ///< `run` is set (end-of-run and revive events)
  RunPoint run;
};

class OurGameAnalysis {
 public:
  /// Once at start-up; events sent before it still go to the file.
  static void Init(const std::string& appName, bool isDebug);
  static void Event(const std::string& eventName);
  static void Event(const std::string& eventName, const std::string& lable);
  static void Event(const std::string& eventName, const std::string& lable,
                    const std::string& value);
  /// The three-argument form for an event about a run: the line also carries "songTime" and
  /// "percent" (where in the level the run ended or died).
  static void Event(const std::string& eventName, const std::string& lable,
                    const std::string& value, const RunPoint& at);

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
