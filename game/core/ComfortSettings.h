#pragma once
// The player's comfort choices, kept in the preferences store (the settings file, prefs.json)
// and read by the track every frame: "Reduce flashes" (the exposure lens fades softly and never
// fills the screen with its colour) and "Reduce camera motion" (no shake; an orbit becomes a
// short slow pan). Both off unless turned on.
#include <string>

namespace eng {
class PrefsStore;
}

namespace vireon {

class ComfortSettings {
 public:
  /// Preference keys: 1 on, 0 off.
  static constexpr const char* kFlashesKey = "ReduceFlashes";
  static constexpr const char* kMotionKey = "ReduceMotion";

  /// With reduced flashes: the share of the way to the flash colour the fog's distances close
  /// (the rest of the scene stays visible), and the shortest colour fade, seconds.
  static constexpr float kFlashClose = 0.5f;
  /// ... and the share of the way a flash that turns back goes to its colour.
  static constexpr float kFlashPeak = 0.35f;
  static constexpr float kFlashFadeSeconds = 1.5f;
  /// With reduced motion: an orbit pans at most this fast (degrees per second) and this far
  /// (degrees, ten less before it turns back), and glides back at most at this blend factor
  /// per second.
  static constexpr float kPanSpeed = 6;
  static constexpr float kPanAngle = 25;
  static constexpr float kPanReturnSpeed = 1.2f;

  /// Reads the choices from `store` and saves changes there from now on (null: kept in memory
  /// only, both off).
  static void Attach(eng::PrefsStore* store);
  static bool reduceFlashes();
  static bool reduceMotion();
  /// Set and save the choice.
  static void SetReduceFlashes(bool on);
  static void SetReduceMotion(bool on);
  /// {"reduceFlashes":..,"reduceMotion":..}
  static std::string DumpJson();
};

}  // namespace vireon
