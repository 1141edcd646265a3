#pragma once
// Puts the cross-promotion widget into a promoted-app entry of the settings, exit and
// more-games panels: the entry's icon slot ("appIcon" or "AppIcon") gets an `AppIcon` for the
// app at that index of the list, with the fetched icon, the animated icon cross-fading with
// it, the ad badge and the "new" badge; a banner entry (one with a "touchArea", the exit
// panel's) shows the app's banner picture in its place once it arrives. The panels only call
// PromotedGames::Paint; the placement is made here, once per slot, so panel templates stay as they
// are. Main thread.
namespace eng {
class Transform;
}

namespace vireon {

class PromoWidgets {
 public:
  /// The widget of the app at `index` in `entry`'s icon slot (none: nothing happens).
  static void Paint(eng::Transform& entry, int index);
};

}  // namespace vireon
