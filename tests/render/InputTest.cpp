// Input from SDL events as the window delivers them: mouse and touch on one primary pointer.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/platform/Input.h"

namespace {

// Applies to mouse events, whose coordinates are in window points. Finger events are scaled by
// kDrawable instead, because SDL gives their coordinates as fractions of the window.
const glm::vec2 kScale(2.0f);  // a high-DPI window: 2 pixels per point
const glm::ivec2 kDrawable(720, 1280);

// SDL_Event is a union in which motion and button events keep their coordinates in different
// members, so the type decides which one is filled.
SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat;
  return e;
}

// BeginFrame() ends the one-frame states, down and up, while held lasts until the release event.
// Each step therefore starts a new frame before it sends its event.
TEST(Input, MousePressIsDownForOneFrameAndHeldUntilRelease) {
  eng::Input in;
  in.BeginFrame();
  in.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), kScale, kDrawable);
  EXPECT_TRUE(in.pointerDown());
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), glm::vec2(200, 400));  // points to pixels

  in.BeginFrame();
  in.HandleEvent(Mouse(SDL_MOUSEMOTION, 110, 190), kScale, kDrawable);
  EXPECT_FALSE(in.pointerDown());
  EXPECT_TRUE(in.pointerHeld());
  // The pointer moved by (10, -10) points, which is (20, -20) pixels at scale 2.
  EXPECT_EQ(in.touchDelta(), glm::vec2(20, -20));

  in.BeginFrame();
  in.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 110, 190), kScale, kDrawable);
  EXPECT_TRUE(in.pointerUp());
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_EQ(in.touchDelta(), glm::vec2(0));

  // Touch-emulated mouse events are ignored: the finger events carry the touch.
  in.BeginFrame();
  SDL_Event synthetic = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  in.HandleEvent(synthetic, kScale, kDrawable);
  EXPECT_FALSE(in.pointerDown());
}

// With the switch off, the second finger is ignored: no new press, a touch count of 1, and lifting
// the first finger ends the hold. With it on, the second finger is a press of its own and keeps
// the pointer held after the first is gone.
TEST(Input, MultiTouchSwitchDecidesWhetherASecondFingerTaps) {
  for (bool multi : {false, true}) {
    eng::Input in;
    in.SetMultiTouchEnabled(multi);
    in.BeginFrame();
    in.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kScale, kDrawable);
    // Half of 720 by 1280.
    EXPECT_EQ(in.pointerPosition(), glm::vec2(360, 640));
    in.BeginFrame();
    in.HandleEvent(Finger(SDL_FINGERDOWN, 2, 0.25f, 0.25f), kScale, kDrawable);
    EXPECT_EQ(in.pointerDown(), multi) << multi;
    EXPECT_EQ(in.touchCount(), multi ? 2 : 1);

    in.BeginFrame();
    in.HandleEvent(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), kScale, kDrawable);
    EXPECT_EQ(in.pointerHeld(), multi);  // the second finger still holds when it counted
    EXPECT_EQ(in.pointerUp(), !multi);
    // Sent in the same frame as the first release. Whether or not this finger counted, nothing
    // holds the pointer afterwards.
    in.HandleEvent(Finger(SDL_FINGERUP, 2, 0.25f, 0.25f), kScale, kDrawable);
    EXPECT_FALSE(in.pointerHeld());
  }
}

TEST(Input, FingerMovementGivesTheTouchDelta) {
  eng::Input in;
  in.BeginFrame();
  in.HandleEvent(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f), kScale, kDrawable);
  in.BeginFrame();
  in.HandleEvent(Finger(SDL_FINGERMOTION, 9, 0.6f, 0.5f), kScale, kDrawable);
  in.HandleEvent(Finger(SDL_FINGERMOTION, 9, 0.7f, 0.5f), kScale, kDrawable);
  // Each move covers a tenth of 720 pixels, so 72 + 72 = 144. The tolerance absorbs float
  // rounding.
  EXPECT_NEAR(in.touchDelta().x, 144.0f, 1e-3);  // two moves in one frame add up
  EXPECT_NEAR(in.touchDelta().y, 0.0f, 1e-3);
}

TEST(Input, KeysAreDownInTheFrameTheyArePressedRepeatsExcluded) {
  eng::Input in;
  in.BeginFrame();
  in.HandleEvent(KeyEvent(SDL_SCANCODE_ESCAPE), kScale, kDrawable);
  in.HandleEvent(KeyEvent(SDL_SCANCODE_B), kScale, kDrawable);
  EXPECT_TRUE(in.keyDown(eng::Key::Escape));
  EXPECT_TRUE(in.keyDown(eng::Key::B));
  EXPECT_FALSE(in.keyDown(eng::Key::Space));
  in.BeginFrame();
  // The repeat flag marks a key that is still held from before, so it must not read as a new
  // press.
  in.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, true), kScale, kDrawable);
  in.HandleEvent(KeyEvent(SDL_SCANCODE_AC_BACK), kScale, kDrawable);  // Android's back key
  EXPECT_FALSE(in.keyDown(eng::Key::Space));
  EXPECT_TRUE(in.keyDown(eng::Key::Escape));
  EXPECT_FALSE(in.keyDown(eng::Key::B));
}

// Queued input takes effect only at BeginFrame(), so a scripted tap goes through the same down,
// held and up states as a real one: down in the first frame, up in the second, nothing in the
// third.
TEST(Input, QueuedTapPressesInTheNextFrameAndReleasesInTheOneAfter) {
  eng::Input in;
  in.QueueTap();
  in.QueueKey(eng::Key::Space);
  EXPECT_FALSE(in.pointerHeld());  // nothing before the frame starts
  in.BeginFrame();
  EXPECT_TRUE(in.pointerDown());
  EXPECT_TRUE(in.keyDown(eng::Key::Space));
  in.BeginFrame();
  EXPECT_FALSE(in.pointerDown());
  EXPECT_TRUE(in.pointerUp());
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_FALSE(in.keyDown(eng::Key::Space));
  in.BeginFrame();
  EXPECT_FALSE(in.pointerUp());

  // Unlike a tap, a queued press brings no release of its own and survives further frames until
  // QueueRelease().
  in.QueuePress();
  in.BeginFrame();
  in.BeginFrame();
  EXPECT_TRUE(in.pointerHeld());  // held until released
  in.QueueRelease();
  in.BeginFrame();
  EXPECT_TRUE(in.pointerUp());
}

}  // namespace

// Binding replaces the whole list of keys for an action rather than adding to it, so Space stops
// working once Return and Up are bound.
TEST(Input, KeysRebound) {
  eng::Input in;
  std::string error;
  ASSERT_TRUE(in.BindKeys(eng::Key::Space, {"Return", "Up"}, error));
  in.BeginFrame();
  in.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE), kScale, kDrawable);
  EXPECT_FALSE(in.keyDown(eng::Key::Space)) << "the old binding is gone";
  in.HandleEvent(KeyEvent(SDL_SCANCODE_UP), kScale, kDrawable);
  EXPECT_TRUE(in.keyDown(eng::Key::Space));
  ASSERT_EQ(in.events().size(), 1u) << "a rebound tap key is still a timed tap";
  EXPECT_TRUE(in.events()[0].key);
  // Taking a key from another action moves it; the back key keeps its other key.
  ASSERT_TRUE(in.BindKeys(eng::Key::Space, {"Return", "Escape"}, error));
  // Escape now triggers only the Space action. Android's back key was not named in the call and
  // still triggers Escape.
  in.BeginFrame();
  in.HandleEvent(KeyEvent(SDL_SCANCODE_ESCAPE), kScale, kDrawable);
  EXPECT_TRUE(in.keyDown(eng::Key::Space));
  EXPECT_FALSE(in.keyDown(eng::Key::Escape));
  in.HandleEvent(KeyEvent(SDL_SCANCODE_AC_BACK), kScale, kDrawable);
  EXPECT_TRUE(in.keyDown(eng::Key::Escape));
}

// One bad name rejects the whole call: Return is valid but is not bound either, and the default
// binding stays. The error text names the key that was not recognised.
TEST(Input, UnknownKeyNameChangesNothing) {
  eng::Input in;
  std::string error;
  EXPECT_FALSE(in.BindKeys(eng::Key::Space, {"Return", "NoSuchKey"}, error));
  EXPECT_NE(error.find("NoSuchKey"), std::string::npos);
  EXPECT_EQ(in.BoundKeys(eng::Key::Space), std::vector<std::string>{"Space"});
}
