#pragma once
// The player's timing offsets, kept in the preferences store (the settings file, prefs.json)
// and applied at once: the audio offset delays what the game counts as heard (speakers or
// headphones later than the device reports), the visual offset moves taps earlier (a display
// that shows frames late). Both in whole milliseconds, within ±kMaxOffsetMs.
#include <cstdint>

namespace eng {
class PrefsStore;
}

namespace vireon {

class TimingSettings {
 public:
  static constexpr int kMaxOffsetMs = 300;
  /// Preference keys.
  static constexpr const char* kAudioKey = "TimingAudioOffsetMs";
  static constexpr const char* kVisualKey = "TimingVisualOffsetMs";

  /// Reads the offsets from `store` and saves changes there from now on (null: kept in memory
  /// only). Values out of range are clamped with a log line.
  static void Attach(eng::PrefsStore* store);

  static int audioOffsetMs();
  static int visualOffsetMs();
  /// Sets, clamps, saves the store. Returns the value kept.
  static int SetAudioOffsetMs(int ms);
  static int SetVisualOffsetMs(int ms);
  /// Both back to 0.
  static void Reset();
};

}  // namespace vireon
