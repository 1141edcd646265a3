#pragma once
// The keys and controller buttons of the player's three rebindable actions: tap (turn the line,
// press), pause (also the back key of the menus) and fullscreen. The defaults, then the
// configuration file's "keys", then the player's own choices from the settings' controls page,
// kept in the preferences store (the settings file) under "KeyBindings". The menu keys (arrows,
// Enter, the D-pad, Start) and B stay fixed so that the menus always work.
#include <string>
#include <vector>

namespace eng {
class PrefsStore;
}

namespace vireon {

struct KeyBindingSettings;

class KeyBindings {
 public:
  /// Preference key: a JSON object {"tap":{"keys":[..],"pad":[..]},...} of rebound actions.
  static constexpr const char* kKey = "KeyBindings";
  /// Action names, in the page's order.
  static const std::vector<std::string>& Actions();

  /// Applies the defaults, `config` and what `store` keeps, and saves changes there from now on
  /// (null store: changes kept in memory only). Bad saved entries are logged and skipped.
  static void Attach(eng::PrefsStore* store, const KeyBindingSettings& config);
  /// Binds `action` to the one key (SDL key name) or controller button (SDL button name) and
  /// saves. Returns "" when done, else why not, as the player reads it: "F11 is already used for
  /// Fullscreen", "Up moves in the menus". Nothing changes then.
  static std::string Rebind(const std::string& action, bool pad, const std::string& name);
  /// Back to the defaults and the configuration's keys; forgets the saved choices.
  static void Reset();

  /// What the action's cell shows: "Space", "Escape / AC Back", "A / X / Y / LB / RB", "-".
  static std::string Shown(const std::string& action, bool pad);
  /// The action's label: "Tap", "Pause / back", "Fullscreen".
  static std::string Label(const std::string& action);
  /// Whether the action can take a controller button.
  static bool TakesPad(const std::string& action);
  /// {"tap":{"keys":[..],"pad":[..]},...,"capturing":..}: every action's bindings now.
  static std::string DumpJson();
};

}  // namespace vireon
