#include "engine/platform/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace eng {

Input& Input::Main() {
  static Input input;
  return input;
}

void Input::BeginFrame() {
  down_ = up_ = false;
  delta_ = glm::vec2(0.0f);
  keys_.fill(false);
  if (queued_.empty()) return;
  std::vector<std::function<void()>> now = std::move(queued_.front());
  queued_.pop_front();
  for (auto& action : now) action();
}

void Input::Queue(size_t framesAhead, std::function<void()> action) {
  if (queued_.size() <= framesAhead) queued_.resize(framesAhead + 1);
  queued_[framesAhead].push_back(std::move(action));
}

void Input::QueuePress() {
  Queue(0, [this] { Press(); });
}

void Input::QueueRelease() {
  Queue(0, [this] { Release(); });
}

void Input::QueueMoveTo(glm::vec2 position, size_t framesAhead) {
  Queue(framesAhead, [this, position] { MoveTo(position); });
}

void Input::QueueTap() {
  Queue(0, [this] { Press(); });
  Queue(1, [this] { Release(); });
}

void Input::QueueKey(Key key) {
  Queue(0, [this, key] { PressKey(key); });
}

void Input::Press(glm::vec2 position) {
  delta_ += held_ ? position - position_ : glm::vec2(0.0f);
  position_ = position;
  ++held_;
  down_ = true;
}

void Input::Release() {
  if (held_ == 0) return;
  --held_;
  if (held_ == 0) up_ = true;
}

void Input::MoveTo(glm::vec2 position) {
  if (held_) delta_ += position - position_;
  position_ = position;
}

void Input::PressKey(Key key) {
  keys_[static_cast<int>(key)] = true;
}

void Input::FingerDown(long long id, glm::vec2 p) {
  if (!fingers_.empty() && !multiTouch_) return;
  fingers_.push_back(id);
  Press(p);
}

void Input::FingerUp(long long id) {
  auto it = std::find(fingers_.begin(), fingers_.end(), id);
  if (it == fingers_.end()) return;
  fingers_.erase(it);
  Release();
}

void Input::HandleEvent(const SDL_Event& e, glm::vec2 pointScale, glm::ivec2 drawable) {
  const glm::vec2 size(drawable);
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthetic mouse events on some platforms; fingers count once.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (!mouseHeld_) {
        mouseHeld_ = true;
        Press(glm::vec2(e.button.x, e.button.y) * pointScale);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (mouseHeld_) {
        mouseHeld_ = false;
        Release();
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (fingers_.empty()) MoveTo(glm::vec2(e.motion.x, e.motion.y) * pointScale);
      break;
    case SDL_FINGERDOWN:
      FingerDown(e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * size);
      break;
    case SDL_FINGERUP:
      FingerUp(e.tfinger.fingerId);
      break;
    case SDL_FINGERMOTION:
      // The newest finger leads the pointer, as it does when it lands.
      if (!fingers_.empty() && fingers_.back() == e.tfinger.fingerId)
        MoveTo(glm::vec2(e.tfinger.x, e.tfinger.y) * size);
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
          PressKey(Key::Escape);
          break;
        case SDL_SCANCODE_SPACE:
          PressKey(Key::Space);
          break;
        case SDL_SCANCODE_B:
          PressKey(Key::B);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace eng
