#pragma once
// Panels the level runtime asks for (revive, result). The panel manager plugs itself in with
// SetHandler; until it does, requests are recorded and a requested panel counts as showing
// until Hide, so `dump session` can show what the player would see.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vireon {

class PanelRequests {
 public:
  static constexpr std::string_view REVIVEPANEL = "REVIVEPANEL";
  static constexpr std::string_view SUCCEDPANEL = "SUCCEDPANEL";

  struct Handler {
    std::function<void(std::string_view type)> show;
    std::function<void(std::string_view type)> hide;
    std::function<bool(std::string_view type)> isShowing;
  };
  /// Routes requests to the panel manager (empty members keep the recording behaviour).
  static void SetHandler(Handler handler);

  /// Shows a panel by its UIType name; every call is appended to requests().
  static void Show(std::string_view type);
  static void Hide(std::string_view type);
  static bool IsShowing(std::string_view type);

  /// Every Show so far, in order.
  static const std::vector<std::string>& requests();
  /// Panels shown and not hidden since, in the order they were shown.
  static const std::vector<std::string>& showing();
  /// Forgets requests and showing panels (tests, a new game).
  static void Clear();
};

}  // namespace vireon
