#pragma once
// Panels the level runtime asks for (revive, result), by identifier. The panel manager is the
// host that shows them; it sets itself as host when it wakes. Every request is recorded, and
// a requested panel the host cannot show (no template yet) counts as showing until Hide, so
// `dump session` shows what the player would see.
#include <optional>
#include <vector>

#include "game/core/UIType.h"

namespace vireon {

class PanelRequests {
 public:
  /// What shows the panels (UIManager).
  class Host {
   public:
    virtual void ShowRequested(UIType type) = 0;
    virtual void HideRequested(UIType type) = 0;
    /// Whether the host's panel of this type is up; nullopt when the host has no such panel.
    virtual std::optional<bool> Showing(UIType type) const = 0;

   protected:
    ~Host() = default;
  };
  /// Routes requests to `host` (null: recording only).
  static void SetHost(Host* host);
  static Host* host();

  /// Shows a panel; every call is appended to requests().
  static void Show(UIType type);
  static void Hide(UIType type);
  static bool IsShowing(UIType type);

  /// Every Show so far, in order.
  static const std::vector<UIType>& requests();
  /// Panels shown and not hidden since, in the order they were shown.
  static const std::vector<UIType>& showing();
  /// Forgets requests and showing panels (tests, a new game).
  static void Clear();
};

}  // namespace vireon
