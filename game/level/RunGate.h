#pragma once
// What may cover a level while its line runs. A panel over a moving line dims the head and
// takes the player's eyes off the track while taps still turn it, so while the line runs only
// the run's own end (the revive and result panels) may open; everything else waits until the
// run has ended or the line has stopped (a pause).
#include "game/core/UIType.h"

namespace vireon {

class RunGate {
 public:
  /// The loaded level's line is running (on the ground, in the air or on its end stretch) and
  /// the level is not held by a pause.
  static bool LineMoving();
  /// Whether the panel `type` may open now.
  static bool MayShow(UIType type);
  /// Whether a panel of this type may open over a moving line at all.
  static bool OpensOverARun(UIType type);
};

}  // namespace vireon
