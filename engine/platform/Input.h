#pragma once
// Player input reduced to what the game reads: one primary pointer (mouse or touch), its
// movement and wheel, the keys Escape (the back key), Space and B, and the menu keys (arrows,
// Enter) that a keyboard or a controller's D-pad gives. Fed by SDL events in the window build
// and by the driver's press/release/key/pad commands in headless runs. Positions are
// framebuffer pixels with the origin at the top left.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace eng {

enum class Key { Escape, Space, B, Up, Down, Left, Right, Enter, Fullscreen };
inline constexpr int kKeyCount = 9;

/// A key or controller button caught while the input captures (a rebinding): its SDL name.
struct CapturedPress {
  bool pad = false;  ///< a controller button (else a keyboard key)
  std::string name;  ///< SDL's key name ("F11", "J") or button name ("a", "leftshoulder")
};

/// One press or release of the primary pointer, or a press of Space, within this frame, at the
/// moment it happened: `offset` seconds after the frame's interval began (the interval the
/// frame's update simulates; 0 up to the frame's length). Events come in the order they happened.
struct InputEvent {
  float offset = 0;  ///< seconds into the frame
  bool down = true;  ///< a press (else a release)
  bool key = false;  ///< the Space key (else the pointer)
};

class Input {
 public:
  /// The process-wide input the window and the driver feed and the game reads.
  static Input& Main();

  /// Starts a frame: clears the down/up flags, key presses, events and movement of the last
  /// one, then applies what was queued for this frame.
  void BeginFrame();
  /// The wall interval the coming events fall in, in seconds of SDL's tick clock (event
  /// timestamps are measured against it): the window sets it before feeding a frame's events.
  void SetFrameInterval(double begin, double end);
  /// Feeds one SDL event. `pointScale` turns window points into framebuffer pixels;
  /// `drawable` is the framebuffer size (touch positions arrive normalised).
  void HandleEvent(const SDL_Event& e, glm::vec2 pointScale, glm::ivec2 drawable);

  // Injection for the driver and tests: the same effect as the device would have.
  /// Injected presses and releases happen at `offset` seconds into the current frame.
  void Press(glm::vec2 position, float offset = 0);
  void Press() { Press(position_); }
  void Release(float offset = 0);
  void MoveTo(glm::vec2 position);
  void PressKey(Key key, float offset = 0);

  // Queued for the coming frames (the driver runs between frames, so an immediate press would
  // be cleared by the next BeginFrame before the game saw it).
  /// Press at the start of the next frame.
  void QueuePress();
  /// Release at the start of the next frame.
  void QueueRelease();
  /// Move the pointer there at the start of the frame `framesAhead` frames from now (0: the
  /// next); a held pointer drags. Positions in framebuffer pixels, origin top left.
  void QueueMoveTo(glm::vec2 position, size_t framesAhead = 0);
  /// Press in the next frame, release in the one after.
  void QueueTap();
  /// A press `pressAt` seconds into the next frame and, when `releaseAt` is not negative, its
  /// release at `releaseAt` in the same frame (a short tap between two frames).
  void QueueTapAt(float pressAt, float releaseAt = -1);
  /// The key is down in the next frame.
  void QueueKey(Key key);
  /// The mouse wheel turns by `notches` (positive: away from the player, the list moves up)
  /// in the next frame.
  void QueueWheel(float notches);
  /// A device event (a controller button) handled at the start of the next frame.
  void QueueEvent(const SDL_Event& e);
  /// The focus is lost or regained in the next frame.
  void QueueFocus(bool focused);

  /// The primary pointer is down (mouse button or a finger).
  bool pointerHeld() const { return held_ > 0; }
  /// It went down this frame (a tap begins).
  bool pointerDown() const { return down_; }
  /// It came up this frame.
  bool pointerUp() const { return up_; }
  glm::vec2 pointerPosition() const { return position_; }
  /// Movement of the held pointer this frame, pixels.
  glm::vec2 touchDelta() const { return delta_; }
  /// Fingers (or the mouse button) held now.
  int touchCount() const { return held_; }
  /// The key went down this frame (repeats excluded).
  bool keyDown(Key key) const { return keys_[static_cast<int>(key)]; }
  /// A controller button pressed the key (else a keyboard or the driver's `key`).
  bool fromPad(Key key) const { return pad_[static_cast<int>(key)]; }
  /// Mouse wheel notches turned this frame (positive: away from the player).
  float wheel() const { return wheel_; }
  /// This frame's pointer presses and releases and Space presses, with their moments.
  const std::vector<InputEvent>& events() const { return events_; }
  /// The window lost / regained the keyboard focus this frame (alt-tab, another window).
  bool focusLost() const { return focusLost_; }
  bool focusGained() const { return focusGained_; }
  /// Injection (driver, tests): the window loses or regains the focus in this frame.
  void SetFocus(bool focused);
  /// This frame's presses were used by someone (a resume after a pause): nobody else sees them.
  void Consume();
  /// Files and folders dropped on the window (SDL_DROPFILE), oldest first; taking them empties
  /// the list. Kept across frames until someone takes them.
  std::vector<std::string> TakeDroppedFiles();
  /// Injection (driver, tests): as if `path` was dropped on the window.
  void DropFile(const std::string& path) { dropped_.push_back(path); }

  /// The window was asked to close.
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  /// Keyboard keys that press `key` (SDL key names: "Space", "Return", "Escape", "AC Back", "B").
  /// Replaces that key's earlier bindings; false (nothing changed) when a name is unknown, with
  /// the name in `error`. The defaults: Space; Escape and AC Back; B; the arrows; Return and
  /// the keypad's Enter.
  bool BindKeys(Key key, const std::vector<std::string>& names, std::string& error);
  /// The key names bound to `key`, in SDL's spelling.
  std::vector<std::string> BoundKeys(Key key) const;
  /// Controller buttons that press `key` (SDL's names: "a", "b", "back", "leftshoulder"...).
  /// Replaces that key's earlier buttons; false (nothing changed) when a name is unknown. The
  /// defaults: B and Back go back; A, X, Y and the shoulders tap; the D-pad moves; Start enters.
  bool BindPad(Key key, const std::vector<std::string>& names, std::string& error);
  /// The button names bound to `key`, in SDL's spelling.
  std::vector<std::string> BoundPad(Key key) const;
  /// Back to the default keys and buttons.
  void ResetBindings();
  /// The key a keyboard key (SDL scancode) presses, if any.
  std::optional<Key> KeyOfScancode(int scancode) const;

  /// While on, the next key or controller button goes to TakeCaptured instead of pressing
  /// anything (a rebinding listens for it).
  void SetCapturing(bool on);
  bool capturing() const { return capturing_; }
  /// The press caught while capturing, once.
  std::optional<CapturedPress> TakeCaptured();

  /// With multi-touch off only the first finger counts; further fingers are ignored until it
  /// lifts. With it on every finger that lands is a new press of the primary pointer.
  bool multiTouchEnabled() const { return multiTouch_; }
  void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }

 private:
  void FingerDown(long long id, glm::vec2 p, float offset);
  void FingerUp(long long id, float offset);
  float OffsetOf(const SDL_Event& e) const;
  void Queue(size_t framesAhead, std::function<void()> action);

  int held_ = 0;
  bool down_ = false, up_ = false, quit_ = false, multiTouch_ = false;
  bool mouseHeld_ = false;
  bool focusLost_ = false, focusGained_ = false;
  glm::vec2 position_{0.0f}, delta_{0.0f};
  std::array<bool, kKeyCount> keys_{}, pad_{};
  float wheel_ = 0;
  std::vector<long long> fingers_;
  std::vector<InputEvent> events_;
  std::vector<std::string> dropped_;
  double intervalBegin_ = 0, intervalEnd_ = 0;
  std::deque<std::vector<std::function<void()>>> queued_;  // front: the next frame
  std::map<int, Key>& Bindings() const;
  std::map<int, Key>& PadBindings() const;
  mutable std::map<int, Key> bindings_;     // SDL scancode -> key, the defaults until rebound
  mutable std::map<int, Key> padBindings_;  // SDL controller button -> key
  mutable bool bindingsReady_ = false, padReady_ = false;
  bool capturing_ = false;
  std::optional<CapturedPress> captured_;
};

}  // namespace eng
