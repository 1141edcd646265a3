/*
 * Drives a small process-wide state machine from focus changes and taps. Losing the focus mutes
 * the sound and, during a live run, also freezes the time scale and the music. Regaining it
 * unmutes only if no level is held; otherwise a later press undoes the hold. Update must see the
 * input before the level does, since it consumes what a held level should not receive.
 */
#include "game/level/FocusPause.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "game/audio/AudioManager.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace vireon {
namespace {

struct State {
  bool paused = false;
  bool focused = true;
  float timeScale = 1;
};

State& state() {
  static State s;
  return s;
}

// Moving, flying and ending count as a run; in other states, or without a game manager or line,
// there is nothing to hold.
bool RunIsLive() {
  if (!GameManager::HasInstance()) return false;
  LineController* line = GameManager::Instance()->lineController.get();
  if (!line) return false;
  using S = LineController::LineStatus;
  return line->lineStatus == S::Move || line->lineStatus == S::Fly || line->lineStatus == S::Ending;
}

void SetMuted(bool muted) {
  if (auto backend = eng::AudioSystem::backend()) backend->SetMuted(muted);
}

}  // namespace

void FocusPause::Update(eng::Input& in) {
  State& s = state();
  if (in.focusLost() && s.focused) {
    s.focused = false;
    SetMuted(true);
    // Losing the focus again while waiting for the tap must not save the time scale a second time,
    // or the saved value would become 0 and the level would stay frozen after resuming.
    if (!s.paused && RunIsLive()) {
      s.paused = true;
      s.timeScale = eng::Time::timeScale;
      eng::Time::timeScale = 0;
      if (AudioManager::HasInstance()) AudioManager::Instance()->PauseMusic();
      eng::log::Info("focus lost: level paused");
    }
  }
  if (in.focusGained() && !s.focused) {
    s.focused = true;
    // A held level stays silent until the tap.
    if (!s.paused) SetMuted(false);
  }
  if (!s.paused) return;
  const auto& events = in.events();
  // Looked up before Consume, which takes this frame's input away.
  const bool tapped =
      std::any_of(events.begin(), events.end(), [](const eng::InputEvent& e) { return e.down; });
  in.Consume();  // a held level sees no taps; the one that resumes it turns nothing either
  if (!s.focused || !tapped) return;
  s.paused = false;
  eng::Time::timeScale = s.timeScale;
  SetMuted(false);
  if (AudioManager::HasInstance()) AudioManager::Instance()->ResumeMusic();
  // Brings the line's key state in line with the pointer at the moment of resuming.
  if (GameManager::HasInstance())
    if (LineController* line = GameManager::Instance()->lineController.get())
      line->keydown = in.pointerHeld();
  eng::log::Info("level resumed");
}

bool FocusPause::paused() {
  return state().paused;
}

bool FocusPause::waitingForTap() {
  return state().paused && state().focused;
}

void FocusPause::Reset() {
  State& s = state();
  // Only a pause has saved a time scale; without one, the current scale is left alone.
  if (s.paused) eng::Time::timeScale = s.timeScale;
  s = State{};
  SetMuted(false);
}

}  // namespace vireon
