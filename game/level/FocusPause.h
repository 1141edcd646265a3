#pragma once
// Holding a run: when the window loses the focus (alt-tab, another window on top), or the
// player pauses (Escape, a controller's B, the pause button), the song and the line are held;
// a lost focus also mutes. While held, the pause menu shows (once the focus is back) and the
// line sees no taps. Resuming counts the player in, 3, 2, 1 on the song's beat, and then the
// run goes on: the first turn after a pause is as fair as any. Outside a run, losing the focus
// only mutes. Runs once a frame right after input is read.
#include <functional>

#include <glm/glm.hpp>

namespace eng {
class Input;
}

namespace vireon {

class FocusPause {
 public:
  /// Applies this frame's focus changes, pause keys and presses; steps the count-in.
  static void Update(eng::Input& in);
  /// A level is held (paused, or counting back in).
  static bool paused();
  /// Held with the focus back and no count-in running: the pause menu is up.
  static bool waitingForTap();
  /// Holds a live run with the pause menu. False (nothing changes) outside a live run.
  static bool Pause();
  /// Starts the count-in of a held run (the pause menu's resume).
  static void Resume();
  /// The count on screen during the count-in (3, 2, 1), 0 otherwise.
  static int countIn();
  /// Seconds per count of the count-in: the level's beat (0.5 s when it has no chart).
  static float countSeconds();
  /// The pause menu's show and hide (the panels install it; none in tests of the level alone).
  static void SetMenu(std::function<void(bool shown)> show);
  /// Whether a press at a screen point (pixels, top left) lands on the pause button: such a
  /// press pauses and turns nothing.
  static void SetPauseButton(std::function<bool(glm::vec2)> hit);
  /// The line is running (moving, in the air or reaching the goal).
  static bool RunIsLive();
  /// Forgets any pause (a new level, the app closing); restores the time scale and the sound.
  static void Reset();
};

}  // namespace vireon
