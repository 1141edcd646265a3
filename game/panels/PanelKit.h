#pragma once
// What the small panels share: the button sound, showing a node, drawing above the other
// panels, this game's store page, the terms documents and quitting.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace vireon {

class PanelKit {
 public:
  static constexpr std::string_view kGameAppId = "quenlor.line";        ///< this game in the store
  static constexpr std::string_view kStoreApp = "com.android.vending";  ///< the store app
  static constexpr std::string_view kTermsPath = "/protocol/tos.txt";
  static constexpr std::string_view kPrivacyPath = "/protocol/privacy.txt";

  /// The button sound "tap".
  static void Tap();
  /// Shows or hides an object; nothing for null.
  static void Show(eng::GameObject* go, bool on);
  static void Show(eng::Transform* t, bool on) { Show(t ? &t->gameObject() : nullptr, on); }
  /// Puts `t` at sibling position 16 (the last when there are fewer), above the user-data bar.
  static void DrawOnTop(eng::Transform& t);
  /// Opens this game's page in the store.
  static void OpenGameStorePage();
  /// Opens the store page of an app by its package name; nothing for short or empty names.
  static void OpenStorePage(std::string_view packageName);
  /// Opens a document of the document host ("/protocol/tos.txt") in the system browser.
  static void OpenDocument(std::string_view path);
  /// Ends the application at once (the window closes, the driver stops reading commands).
  static void Quit(std::string_view why);
};

}  // namespace vireon
