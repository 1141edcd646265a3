#pragma once
// Player input reduced to what the game reads: one primary pointer (mouse or touch), its
// movement, and the keys Escape (the back key), Space and B. Fed by SDL events in the window
// build and by the driver's press/release/key commands in headless runs. Positions are
// framebuffer pixels with the origin at the top left.
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace eng {

enum class Key { Escape, Space, B };

class Input {
 public:
  /// The process-wide input the window and the driver feed and the game reads.
  static Input& Main();

  /// Starts a frame: clears the down/up flags, key presses and movement of the last one, then
  /// applies what was queued for this frame.
  void BeginFrame();
  /// Feeds one SDL event. `pointScale` turns window points into framebuffer pixels;
  /// `drawable` is the framebuffer size (touch positions arrive normalised).
  void HandleEvent(const SDL_Event& e, glm::vec2 pointScale, glm::ivec2 drawable);

  // Injection for the driver and tests: the same effect as the device would have.
  void Press(glm::vec2 position);
  void Press() { Press(position_); }
  void Release();
  void MoveTo(glm::vec2 position);
  void PressKey(Key key);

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
  /// The key is down in the next frame.
  void QueueKey(Key key);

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
  /// The window was asked to close.
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  /// With multi-touch off only the first finger counts; further fingers are ignored until it
  /// lifts. With it on every finger that lands is a new press of the primary pointer.
  bool multiTouchEnabled() const { return multiTouch_; }
  void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }

 private:
  void FingerDown(long long id, glm::vec2 p);
  void FingerUp(long long id);
  void Queue(size_t framesAhead, std::function<void()> action);

  int held_ = 0;
  bool down_ = false, up_ = false, quit_ = false, multiTouch_ = false;
  bool mouseHeld_ = false;
  glm::vec2 position_{0.0f}, delta_{0.0f};
  std::array<bool, 3> keys_{};
  std::vector<long long> fingers_;
  std::deque<std::vector<std::function<void()>>> queued_;  // front: the next frame
};

}  // namespace eng
