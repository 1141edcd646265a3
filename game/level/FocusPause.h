#pragma once
// What the game does when its window loses the focus (alt-tab, another window on top): a
// running level pauses, the song and the line both held, and the sound is muted; when the
// focus comes back the level waits for a tap (the tap resumes and turns nothing). Outside a
// run, losing the focus only mutes. Runs once a frame right after input is read.
namespace eng {
class Input;
}

namespace vireon {

class FocusPause {
 public:
  /// Applies this frame's focus changes and taps; consumes the resuming tap.
  static void Update(eng::Input& in);
  /// A level is held (focus lost, or back and waiting for the tap).
  static bool paused();
  /// The focus is back and the next tap resumes.
  static bool waitingForTap();
  /// Forgets any pause (a new level, the app closing); restores the time scale and the sound.
  static void Reset();
};

}  // namespace vireon
