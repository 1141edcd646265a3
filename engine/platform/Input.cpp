/*
 * Turns SDL events and scripted calls into the state the game polls each frame: flags, movement, a
 * held count and a list of timed events. BeginFrame wipes the last frame's results and runs the
 * actions queued for this one, so device events must be fed after it or their presses are lost.
 * Pointer and key input from either source meets in Press, Release, MoveTo and PressKey. The held
 * count, fingers and position outlive the frame. While capturing is on, key and button presses are
 * diverted before the binding maps are consulted.
 */
#include "engine/platform/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace eng {

Input& Input::Main() {
  static Input input;
  return input;
}

std::vector<std::string> Input::TakeDroppedFiles() {
  std::vector<std::string> out;
  out.swap(dropped_);
  return out;
}

void Input::BeginFrame() {
  down_ = up_ = false;
  delta_ = glm::vec2(0.0f);
  keys_.fill(false);
  pad_.fill(false);
  wheel_ = 0;
  events_.clear();
  focusLost_ = focusGained_ = false;
  if (queued_.empty()) return;
  // The batch leaves the queue before it runs, so an action that queues more work adds it to a
  // later frame, not to the list being walked.
  std::vector<std::function<void()>> now = std::move(queued_.front());
  queued_.pop_front();
  for (auto& action : now) action();
}

void Input::SetFocus(bool focused) {
  (focused ? focusGained_ : focusLost_) = true;
}

// The held count, movement and release flag stay, so a pointer still down can be dragged and
// released normally afterwards.
void Input::Consume() {
  down_ = false;
  keys_.fill(false);
  pad_.fill(false);
  events_.clear();
}

void Input::SetFrameInterval(double begin, double end) {
  intervalBegin_ = begin;
  // An end before the begin is raised to it, because std::clamp in OffsetOf needs ordered bounds.
  intervalEnd_ = std::max(begin, end);
}

float Input::OffsetOf(const SDL_Event& e) const {
  // SDL stamps events in milliseconds. With an interval of 2.000 to 2.016, a stamp of 2005 gives
  // 0.005, while 1990 gives 0 and 2030 gives 0.016.
  const double t = e.common.timestamp / 1000.0;
  return static_cast<float>(std::clamp(t, intervalBegin_, intervalEnd_) - intervalBegin_);
}

void Input::Queue(size_t framesAhead, std::function<void()> action) {
  // Slots between now and the target frame are created empty: queueing 2 frames ahead on an empty
  // queue makes three, and BeginFrame uses up one per frame.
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

void Input::QueueTapAt(float pressAt, float releaseAt) {
  Queue(0, [this, pressAt, releaseAt] {
    Press(position_, pressAt);
    // A release asked for before its press is moved up to it, keeping the event list in order:
    // 0.010 and 0.004 both become 0.010.
    if (releaseAt >= 0) Release(std::max(pressAt, releaseAt));
  });
}

void Input::QueueEvent(const SDL_Event& e) {
  // With unit scale and size, mouse coordinates are taken as framebuffer pixels and finger
  // positions stay in their 0 to 1 range. The timestamp is measured against the interval in force
  // when the action runs.
  Queue(0, [this, e] { HandleEvent(e, glm::vec2(1.0f), glm::ivec2(1)); });
}

void Input::QueueFocus(bool focused) {
  Queue(0, [this, focused] { SetFocus(focused); });
}

void Input::QueueKey(Key key) {
  Queue(0, [this, key] { PressKey(key); });
}

void Input::QueueWheel(float notches) {
  Queue(0, [this, notches] { wheel_ += notches; });
}

void Input::Press(glm::vec2 position, float offset) {
  // A second finger landing while one is held moves the pointer, so the jump counts as drag; a
  // first press starts without movement.
  delta_ += held_ ? position - position_ : glm::vec2(0.0f);
  position_ = position;
  ++held_;
  down_ = true;
  events_.push_back({offset, true, false});
}

void Input::Release(float offset) {
  // An unmatched release is ignored, so the count never drops below zero.
  if (held_ == 0) return;
  --held_;
  // Each press adds an event, but the release is reported when the last holder lifts: two fingers
  // down and up give two presses and one release.
  if (held_ == 0) {
    up_ = true;
    events_.push_back({offset, false, false});
  }
}

void Input::MoveTo(glm::vec2 position) {
  if (held_) delta_ += position - position_;
  position_ = position;
}

void Input::PressKey(Key key, float offset) {
  keys_[static_cast<int>(key)] = true;
  if (key == Key::Space) events_.push_back({offset, true, true});
}

void Input::FingerDown(long long id, glm::vec2 p, float offset) {
  // An ignored finger is not recorded, so its later lift finds no entry in FingerUp and leaves the
  // held count alone.
  if (!fingers_.empty() && !multiTouch_) return;
  fingers_.push_back(id);
  Press(p, offset);
}

void Input::FingerUp(long long id, float offset) {
  auto it = std::find(fingers_.begin(), fingers_.end(), id);
  if (it == fingers_.end()) return;
  fingers_.erase(it);
  Release(offset);
}

void Input::HandleEvent(const SDL_Event& e, glm::vec2 pointScale, glm::ivec2 drawable) {
  const glm::vec2 size(drawable);
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        dropped_.emplace_back(e.drop.file);
        // SDL2 hands ownership of the path to the receiver, so it is freed once copied.
        SDL_free(e.drop.file);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN: {
      if (capturing_) {
        const char* name = SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(e.cbutton.button));
        // The first press wins; later ones are still swallowed until TakeCaptured or SetCapturing
        // ends the capture.
        if (name && !captured_) captured_ = CapturedPress{true, name};
        break;
      }
      const auto it = PadBindings().find(e.cbutton.button);
      if (it == PadBindings().end()) break;
      // The tap and the back button carry their moment, the menu moves do not.
      const Key key = it->second;
      PressKey(key, key == Key::Space || key == Key::Escape ? OffsetOf(e) : 0.0f);
      pad_[static_cast<int>(key)] = true;
      break;
    }
    case SDL_MOUSEWHEEL:
      wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -float(e.wheel.y) : float(e.wheel.y);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches also arrive as synthetic mouse events on some platforms; fingers count once.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // One mouse adds at most one to the held count, and its release counts only if its press
      // did.
      if (!mouseHeld_) {
        mouseHeld_ = true;
        Press(glm::vec2(e.button.x, e.button.y) * pointScale, OffsetOf(e));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (mouseHeld_) {
        mouseHeld_ = false;
        Release(OffsetOf(e));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // A finger on the screen owns the pointer, so mouse motion must not pull it away.
      if (fingers_.empty()) MoveTo(glm::vec2(e.motion.x, e.motion.y) * pointScale);
      break;
    case SDL_FINGERDOWN:
      FingerDown(e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * size, OffsetOf(e));
      break;
    case SDL_FINGERUP:
      FingerUp(e.tfinger.fingerId, OffsetOf(e));
      break;
    case SDL_FINGERMOTION:
      // The newest finger leads the pointer, as it does when it lands.
      if (!fingers_.empty() && fingers_.back() == e.tfinger.fingerId)
        MoveTo(glm::vec2(e.tfinger.x, e.tfinger.y) * size);
      break;
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      if (capturing_) {
        const char* name = SDL_GetScancodeName(e.key.keysym.scancode);
        if (name && *name && !captured_) captured_ = CapturedPress{false, name};
        break;
      }
      const auto it = Bindings().find(static_cast<int>(e.key.keysym.scancode));
      if (it == Bindings().end()) break;
      // Only Space-like keys carry their moment: a tap is timed, the back key is not.
      PressKey(it->second, it->second == Key::Space ? OffsetOf(e) : 0.0f);
      break;
    }
    default:
      break;
  }
}

std::map<int, Key>& Input::Bindings() const {
  // A flag marks the defaults as loaded rather than an empty map, so a player who unbinds
  // everything does not get them back.
  if (!bindingsReady_) {
    bindingsReady_ = true;
    bindings_ = {{SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape},
                 {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_B, Key::B},
                 {SDL_SCANCODE_UP, Key::Up},         {SDL_SCANCODE_DOWN, Key::Down},
                 {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_RIGHT, Key::Right},
                 {SDL_SCANCODE_RETURN, Key::Enter},  {SDL_SCANCODE_KP_ENTER, Key::Enter},
                 {SDL_SCANCODE_F11, Key::Fullscreen}};
  }
  return bindings_;
}

std::map<int, Key>& Input::PadBindings() const {
  if (!padReady_) {
    padReady_ = true;
    padBindings_ = {{SDL_CONTROLLER_BUTTON_B, Key::Escape},
                    {SDL_CONTROLLER_BUTTON_BACK, Key::Escape},
                    {SDL_CONTROLLER_BUTTON_A, Key::Space},
                    {SDL_CONTROLLER_BUTTON_X, Key::Space},
                    {SDL_CONTROLLER_BUTTON_Y, Key::Space},
                    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::Space},
                    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::Space},
                    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
                    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
                    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
                    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
                    {SDL_CONTROLLER_BUTTON_START, Key::Enter}};
  }
  return padBindings_;
}

bool Input::BindPad(Key key, const std::vector<std::string>& names, std::string& error) {
  // All names are resolved before the map is touched, so an unknown one leaves the bindings as
  // they were. An empty list unbinds the key.
  std::vector<int> buttons;
  for (const std::string& name : names) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) {
      error = "unknown controller button '" + name + "'";
      return false;
    }
    buttons.push_back(b);
  }
  std::map<int, Key>& m = PadBindings();
  std::erase_if(m, [key](const auto& entry) { return entry.second == key; });
  for (int b : buttons) m[b] = key;
  return true;
}

std::vector<std::string> Input::BoundPad(Key key) const {
  std::vector<std::string> names;
  // Names come out in button-number order, not the order they were bound in.
  for (const auto& [button, bound] : PadBindings())
    if (bound == key)
      if (const char* n =
              SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button)))
        names.emplace_back(n);
  return names;
}

void Input::ResetBindings() {
  bindingsReady_ = padReady_ = false;
  Bindings();
  PadBindings();
}

std::optional<Key> Input::KeyOfScancode(int scancode) const {
  // A find rather than an index, which would insert a binding for every scancode asked about.
  const auto it = Bindings().find(scancode);
  if (it == Bindings().end()) return std::nullopt;
  return it->second;
}

void Input::SetCapturing(bool on) {
  capturing_ = on;
  // Switching either way drops a press nobody took, so a new capture cannot return an old one.
  captured_.reset();
}

std::optional<CapturedPress> Input::TakeCaptured() {
  std::optional<CapturedPress> c = std::move(captured_);
  // Moving from an optional leaves it engaged, so it has to be reset for the press to be handed
  // out once.
  captured_.reset();
  if (c) capturing_ = false;
  return c;
}

bool Input::BindKeys(Key key, const std::vector<std::string>& names, std::string& error) {
  std::vector<int> codes;
  for (const std::string& name : names) {
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) {
      error = "unknown key name '" + name + "'";
      return false;
    }
    codes.push_back(code);
  }
  std::map<int, Key>& b = Bindings();
  // Old bindings go first, then the new codes overwrite any other owner: binding Space to "Return"
  // frees the space bar and leaves Enter with the keypad key alone.
  std::erase_if(b, [key](const auto& entry) { return entry.second == key; });
  for (int code : codes) b[code] = key;  // a key taken from another action moves here
  return true;
}

std::vector<std::string> Input::BoundKeys(Key key) const {
  std::vector<std::string> names;
  for (const auto& [code, bound] : Bindings())
    if (bound == key) names.emplace_back(SDL_GetScancodeName(static_cast<SDL_Scancode>(code)));
  return names;
}

}  // namespace eng
