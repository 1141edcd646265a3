#include "game/level/FocusPause.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "game/audio/AudioManager.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/TurnChart.h"

namespace vireon {
namespace {

struct State {
  bool paused = false;
  bool focused = true;
  float timeScale = 1;
  bool counting = false;
  float countLeft = 0;  // seconds of the count-in left
  float beat = 0.5f;    // seconds per count
  bool menuShown = false;
  std::function<void(bool)> menu;
  std::function<bool(glm::vec2)> pauseButton;
};

State& state() {
  static State s;
  return s;
}

LineController* Line() {
  return GameManager::HasInstance() ? GameManager::Instance()->lineController.get() : nullptr;
}

void SetMuted(bool muted) {
  if (auto backend = eng::AudioSystem::backend()) backend->SetMuted(muted);
}

void ShowMenu(bool shown) {
  State& s = state();
  if (s.menuShown == shown) return;
  s.menuShown = shown;
  if (s.menu) s.menu(shown);
}

void Hold(const char* why) {
  State& s = state();
  s.paused = true;
  s.counting = false;
  s.timeScale = eng::Time::timeScale;
  eng::Time::timeScale = 0;
  if (AudioManager::HasInstance()) AudioManager::Instance()->PauseMusic();
  eng::log::Info("{}: level paused", why);
}

// The level's beat from its turns, which fall on beats: the shortest gap between two, halved
// while it is longer than a second.
float BeatOfLevel() {
  eng::World* world = eng::World::Current();
  const TurnChart* chart = world ? world->FindObjectOfType<TurnChart>() : nullptr;
  float beat = 0;
  if (chart)
    for (size_t i = 1; i < chart->times.size(); ++i) {
      const float gap = chart->times[i] - chart->times[i - 1];
      if (gap > 0.2f && (beat == 0 || gap < beat)) beat = gap;
    }
  if (beat <= 0) return 0.5f;
  while (beat > 1.0f) beat *= 0.5f;
  return beat;
}

// Seconds from now to the first count so that the counts fall on the song's beats, the run
// going on at the song time where it stopped: the counts are the beats before that moment.
float CountInLength(float beat) {
  LineController* line = Line();
  eng::World* world = eng::World::Current();
  const TurnChart* chart = world ? world->FindObjectOfType<TurnChart>() : nullptr;
  if (!line || !chart || chart->times.empty()) return 3 * beat;
  const float since = line->timeCount - chart->times.front();
  float phase = std::fmod(since, beat);
  if (phase < 0) phase += beat;
  // Three whole beats, and the part of the beat the song had played since its last one.
  return 3 * beat + phase;
}

void Go() {
  State& s = state();
  s.paused = false;
  s.counting = false;
  eng::Time::timeScale = s.timeScale;
  SetMuted(false);
  if (AudioManager::HasInstance()) AudioManager::Instance()->ResumeMusic();
  if (LineController* line = Line()) line->keydown = eng::Input::Main().pointerHeld();
  eng::log::Info("level resumed");
}

}  // namespace

bool FocusPause::RunIsLive() {
  LineController* line = Line();
  if (!line) return false;
  using S = LineController::LineStatus;
  return line->lineStatus == S::Move || line->lineStatus == S::Fly || line->lineStatus == S::Ending;
}

void FocusPause::SetMenu(std::function<void(bool)> show) {
  state().menu = std::move(show);
  state().menuShown = false;
}

void FocusPause::SetPauseButton(std::function<bool(glm::vec2)> hit) {
  state().pauseButton = std::move(hit);
}

bool FocusPause::Pause() {
  State& s = state();
  if (s.paused || !RunIsLive()) return false;
  Hold("pause");
  return true;
}

void FocusPause::Resume() {
  State& s = state();
  if (!s.paused || s.counting || !s.focused) return;
  s.beat = BeatOfLevel();
  s.countLeft = CountInLength(s.beat);
  s.counting = true;
  ShowMenu(false);
  eng::log::Info("resume: counting in over {:.2f} s", s.countLeft);
}

int FocusPause::countIn() {
  const State& s = state();
  if (!s.counting) return 0;
  return std::clamp(int(std::ceil(s.countLeft / s.beat)), 1, 3);
}

float FocusPause::countSeconds() {
  return state().beat;
}

void FocusPause::Update(eng::Input& in) {
  State& s = state();
  if (in.focusLost() && s.focused) {
    s.focused = false;
    SetMuted(true);
    if (!s.paused && RunIsLive()) Hold("focus lost");
    // A count-in stops with the focus; it starts over from the menu.
    s.counting = false;
  }
  if (in.focusGained() && !s.focused) {
    s.focused = true;
    if (!s.paused) SetMuted(false);
  }
  bool justPaused = false;
  if (!s.paused && s.focused && RunIsLive()) {
    const bool onButton = in.pointerDown() && s.pauseButton && s.pauseButton(in.pointerPosition());
    if (in.keyDown(eng::Key::Escape) || onButton) justPaused = Pause();
  }
  if (!s.paused) {
    ShowMenu(false);
    return;
  }
  // A held line turns for nothing: neither the press that paused it nor any before the go.
  if (LineController* line = Line()) line->keydown = true;
  if (s.counting) {
    s.countLeft -= eng::Time::unscaledDeltaTime;
    if (s.countLeft <= 0) Go();
    return;
  }
  if (s.focused && !justPaused && in.keyDown(eng::Key::Escape)) Resume();
  // Not under the press that paused: that press would land on the panel as well. Shown while
  // the window is away too, so that the frozen frame says it is paused.
  ShowMenu(s.paused && !s.counting && (s.menuShown || (!in.pointerHeld() && !in.pointerUp())));
}

bool FocusPause::paused() {
  return state().paused;
}

bool FocusPause::waitingForTap() {
  const State& s = state();
  return s.paused && s.focused && !s.counting;
}

void FocusPause::Reset() {
  State& s = state();
  if (s.paused) eng::Time::timeScale = s.timeScale;
  auto menu = std::move(s.menu);
  auto button = std::move(s.pauseButton);
  const bool shown = s.menuShown;
  s = State{};
  s.menu = std::move(menu);
  s.pauseButton = std::move(button);
  if (shown && s.menu) s.menu(false);
  SetMuted(false);
}

}  // namespace vireon
