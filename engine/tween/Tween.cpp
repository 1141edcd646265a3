/*
 * Forwards the calls made on a weak tween handle to the shared core behind it. Each call locks the
 * weak pointer first, so a handle whose core is gone does nothing or reads zero or false. Settings
 * are written straight into the core, also for a tween nested in a sequence, whereas playback
 * control goes through Controllable, which turns nested tweens away. Start-value settings must
 * also find the core's concrete value type and are accepted only until the tween has started.
 */
#include "engine/tween/Tween.h"

#include <limits>

#include "engine/io/Log.h"
#include "engine/tween/detail/Tweeners.h"

namespace eng {

using detail::TweenCore;

// Returns null for a dead, killed or nested tween, so callers need a single check. The returned
// shared_ptr keeps the core alive for the length of the call, even if a callback drops the last
// other owner.
std::shared_ptr<TweenCore> Tween::Controllable(const char* what) const {
  auto core = core_.lock();
  if (!core || core->killed_) return nullptr;
  if (core->owner != nullptr) {
    log::Warn("tween: {} on a tween inside a sequence is ignored; control the sequence", what);
    return nullptr;
  }
  return core;
}

// Settings apply to nested tweens too (they are given before the sequence starts).
#define VIREON_TWEEN_SET(stmt)                   \
  if (auto c = core_.lock(); c && !c->killed_) { \
    stmt;                                        \
  }                                              \
  return *this

Tween& Tween::SetDelay(float seconds) {
  VIREON_TWEEN_SET(c->delay = std::max(seconds, 0.0f));
}
Tween& Tween::SetEase(Ease ease) {
  VIREON_TWEEN_SET(c->ease = ease);
}
// Any negative count becomes -1 (infinite) and 0 becomes 1, so -5 gives -1, 0 gives 1 and 3 stays
// 3.
Tween& Tween::SetLoops(int count, LoopType type) {
  VIREON_TWEEN_SET(c->loops = count < 0 ? -1 : std::max(count, 1); c->loopType = type);
}
Tween& Tween::SetTarget(const void* target) {
  VIREON_TWEEN_SET(c->target = target);
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  VIREON_TWEEN_SET(c->ignoreTimeScale = ignoreTimeScale);
}
Tween& Tween::SetAutoKill(bool autoKill) {
  VIREON_TWEEN_SET(c->autoKill = autoKill);
}
// There is one slot per event: a second call replaces the earlier callback instead of adding to
// it. The same holds for the other On... setters.
Tween& Tween::OnComplete(std::function<void()> fn) {
  VIREON_TWEEN_SET(c->onComplete = std::move(fn));
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  VIREON_TWEEN_SET(c->onUpdate = std::move(fn));
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  VIREON_TWEEN_SET(c->onStepComplete = std::move(fn));
}
Tween& Tween::OnKill(std::function<void()> fn) {
  VIREON_TWEEN_SET(c->onKill = std::move(fn));
}
Tween& Tween::OnStart(std::function<void()> fn) {
  VIREON_TWEEN_SET(c->onStart = std::move(fn));
}

#undef VIREON_TWEEN_SET

namespace {

template <class T>
detail::Tweener<T>* AsTweener(TweenCore* c) {
  return dynamic_cast<detail::Tweener<T>*>(c);
}

// Runs fn on the typed tweener behind core, if the core is one of the value kinds.
template <class Fn>
bool VisitTweener(TweenCore* c, Fn&& fn) {
  // The comma makes the result true whatever fn returns; false is left to mean that no value type
  // matched.
  if (auto* t = AsTweener<float>(c)) return fn(*t), true;
  if (auto* t = AsTweener<glm::vec2>(c)) return fn(*t), true;
  if (auto* t = AsTweener<glm::vec3>(c)) return fn(*t), true;
  if (auto* t = AsTweener<glm::vec4>(c)) return fn(*t), true;
  if (auto* t = AsTweener<glm::quat>(c)) return fn(*t), true;
  return false;
}

// Ignored without a log line once the tween has started; only a type mismatch is logged. The type
// is that of the tweened value: a fade made by ToAlpha runs on a float, so it takes From(float)
// and not From(glm::vec4).
template <class T>
void FromValue(const std::weak_ptr<TweenCore>& weak, T value) {
  auto c = weak.lock();
  if (!c || c->killed_ || c->started_) return;
  if (auto* t = AsTweener<T>(c.get())) {
    t->SetFrom(value);
  } else {
    log::Warn("tween: From() with a value of another type is ignored");
  }
}

}  // namespace

// Accepted only before the start; afterwards the call changes nothing.
Tween& Tween::SetRelative(bool relative) {
  if (auto c = core_.lock(); c && !c->killed_ && !c->started_) {
    if (!VisitTweener(c.get(), [&](auto& t) { t.relative = relative; })) {
      log::Warn("tween: SetRelative applies to value tweens only");
    }
  }
  return *this;
}

Tween& Tween::From() {
  if (auto c = core_.lock(); c && !c->killed_ && !c->started_) {
    if (!VisitTweener(c.get(), [](auto& t) { t.FromCurrent(); })) {
      log::Warn("tween: From() applies to value tweens only");
    }
  }
  return *this;
}

Tween& Tween::From(float value) {
  return FromValue(core_, value), *this;
}
Tween& Tween::From(glm::vec2 value) {
  return FromValue(core_, value), *this;
}
Tween& Tween::From(glm::vec3 value) {
  return FromValue(core_, value), *this;
}
Tween& Tween::From(glm::vec4 value) {
  return FromValue(core_, value), *this;
}
Tween& Tween::From(glm::quat value) {
  return FromValue(core_, value), *this;
}

void Tween::Kill(bool complete) {
  if (auto c = Controllable("Kill")) c->Kill(complete);
}

// An auto-kill tween ends through Kill(true). One that is kept alive is moved to its end instead,
// so it can be restarted, and the completed_ check stops a second call from moving it again.
void Tween::Complete() {
  auto c = Controllable("Complete");
  if (!c) return;
  if (c->autoKill) {
    c->Kill(true);
  } else if (!c->completed_) {
    c->MoveTo(c->TotalDuration());
  }
}

void Tween::Pause() {
  if (auto c = Controllable("Pause")) c->paused = true;
}

void Tween::Play() {
  if (auto c = Controllable("Play")) c->paused = false;
}

void Tween::Restart() {
  if (auto c = Controllable("Restart")) c->Restart();
}

void Tween::Goto(float seconds) {
  if (auto c = Controllable("Goto")) c->MoveTo(seconds);
}

bool Tween::IsActive() const {
  auto c = core_.lock();
  return c && !c->killed_;
}

// Queries lock the core directly and skip Controllable, so they also answer for nested tweens and
// log nothing.
bool Tween::IsPlaying() const {
  auto c = core_.lock();
  return c && !c->killed_ && !c->paused && !c->completed_;
}

bool Tween::IsComplete() const {
  auto c = core_.lock();
  return c && c->completed_;
}

float Tween::Elapsed() const {
  auto c = core_.lock();
  return c ? c->position() : 0.0f;
}

float Tween::Duration() const {
  auto c = core_.lock();
  return c ? c->TotalDuration() : 0.0f;
}

int Tween::CompletedLoops() const {
  auto c = core_.lock();
  if (!c) return 0;
  return c->completedLoops() + (c->completed_ ? 1 : 0);
}

}  // namespace eng
