#pragma once
// The player's choice of the line's gentle centring on straights (on unless turned off), kept
// in the preferences store (the settings file, prefs.json) and applied at once.
namespace eng {
class PrefsStore;
}

namespace vireon {

class CentringSetting {
 public:
  /// Preference key: 1 on, 0 off.
  static constexpr const char* kKey = "LineCentring";

  /// Reads the choice from `store` and saves changes there from now on (null: kept in memory
  /// only, on).
  static void Attach(eng::PrefsStore* store);
  static bool on();
  /// Sets and saves the choice.
  static void Set(bool on);
};

}  // namespace vireon
