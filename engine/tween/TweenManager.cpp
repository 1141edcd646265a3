/*
 * Creates tweens, keeps them alive, and steps, kills, pauses or counts them by target key. The
 * factory methods check their callbacks, build a core and pass it through Track, which stores the
 * owning pointer and hands back a weak handle. Update walks the active list, ends tweens that
 * completed with auto-kill, drops dead or nested ones, then merges in those created meanwhile.
 * Kill only marks a core dead, so its entry stays listed until an Update removes it, and queries
 * must filter with Live.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/io/Log.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "engine/tween/detail/SequenceCore.h"
#include "engine/tween/detail/Tweeners.h"

namespace eng {

using detail::TweenCore;

TweenManager::TweenManager() {
  // Capacity only, not a limit: the list still grows past 256.
  active_.reserve(256);
}

TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Default() {
  static TweenManager manager;
  return manager;
}

// While Update runs, new cores go to pending_, because growing active_ could reallocate it under
// the references the walk holds.
Tween TweenManager::Track(std::shared_ptr<TweenCore> core) {
  core->manager = this;
  // The handle must be made before core is moved into a list; afterwards core is empty and the
  // weak handle would refer to nothing.
  Tween handle{core};
  (updating_ ? pending_ : active_).push_back(std::move(core));
  return handle;
}

Tween TweenManager::Add(std::shared_ptr<TweenCore> core) {
  if (!core) return {};
  return Track(std::move(core));
}

// A completed tween with autoKill off still counts as live, so it can be restarted or killed by
// target. One with an owner does not, since its sequence drives it.
bool TweenManager::Live(const TweenCore& t) const {
  return !t.killed_ && t.owner == nullptr && !(t.completed_ && t.autoKill);
}

// A free function has no access to the private Track, so it goes through Add. A missing callback
// yields an empty handle, on which calls do nothing.
template <class T>
static Tween MakeValue(TweenManager& m, std::function<T()> get, std::function<void(T)> set, T end,
                       float seconds) {
  if (!get || !set) {
    log::Warn("tween: a value tween needs both a getter and a setter");
    return {};
  }
  return m.Add(std::make_shared<detail::Tweener<T>>(std::move(get), std::move(set), end, seconds));
}

Tween TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                       float seconds) {
  return MakeValue<float>(*this, std::move(get), std::move(set), end, seconds);
}
Tween TweenManager::To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set,
                       glm::vec2 end, float seconds) {
  return MakeValue<glm::vec2>(*this, std::move(get), std::move(set), end, seconds);
}
Tween TweenManager::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                       glm::vec3 end, float seconds) {
  return MakeValue<glm::vec3>(*this, std::move(get), std::move(set), end, seconds);
}
Tween TweenManager::To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set,
                       glm::vec4 end, float seconds) {
  return MakeValue<glm::vec4>(*this, std::move(get), std::move(set), end, seconds);
}
Tween TweenManager::To(std::function<glm::quat()> get, std::function<void(glm::quat)> set,
                       glm::quat end, float seconds) {
  return MakeValue<glm::quat>(*this, std::move(get), std::move(set), end, seconds);
}

Tween TweenManager::ToEuler(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                            glm::vec3 endDegrees, float seconds, RotateMode mode) {
  if (!get || !set) {
    log::Warn("tween: a rotation tween needs both a getter and a setter");
    return {};
  }
  auto core =
      std::make_shared<detail::EulerTweener>(std::move(get), std::move(set), endDegrees, seconds);
  // Set before tracking, so no step can run with another mode.
  core->mode = mode;
  return Track(std::move(core));
}

Tween TweenManager::ToAlpha(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set,
                            float endAlpha, float seconds) {
  if (!get || !set) {
    log::Warn("tween: a fade needs both a getter and a setter");
    return {};
  }
  // Only alpha is tweened; RGB is read each step so a colour tween alongside still works.
  auto getA = [get] { return get().a; };
  // Moving get is fine here only because getA has already taken its own copy.
  auto setA = [get = std::move(get), set = std::move(set)](float a) {
    glm::vec4 c = get();
    c.a = a;
    set(c);
  };
  return To(std::function<float()>(getA), std::function<void(float)>(setA), endAlpha, seconds);
}

Tween TweenManager::ToPath(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                           std::vector<glm::vec3> points, float seconds, PathOptions options) {
  if (!get || !set || points.empty()) {
    log::Warn("tween: a path tween needs a getter, a setter and at least one point");
    return {};
  }
  return Track(std::make_shared<detail::PathTweener>(
      std::move(get), std::move(set), std::move(points), seconds, std::move(options)));
}

Tween TweenManager::ToJump(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                           glm::vec3 end, float power, int jumps, float seconds) {
  if (!get || !set) {
    log::Warn("tween: a jump needs both a getter and a setter");
    return {};
  }
  return Track(std::make_shared<detail::JumpTweener>(std::move(get), std::move(set), end, power,
                                                     jumps, seconds));
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
  // A negative delay counts as zero. The call hangs on onComplete, so Kill(false) cancels it while
  // Kill(true) runs it at once.
  auto core = std::make_shared<detail::TimerTween>(std::max(seconds, 0.0f));
  core->ease = Ease::Linear;
  core->ignoreTimeScale = ignoreTimeScale;
  core->onComplete = std::move(fn);
  return Track(std::move(core));
}

Sequence TweenManager::NewSequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  Track(core);
  // Track's plain Tween handle is dropped and a Sequence handle is made over the same core, which
  // the manager's list now keeps alive.
  return Sequence(std::weak_ptr<TweenCore>(core));
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
  if (updating_) return;  // a callback stepping the manager again would step tweens twice
  // Negative deltas become zero, so a clock moving backwards cannot rewind tweens.
  scaledDt = std::max(scaledDt, 0.0f);
  unscaledDt = std::max(unscaledDt, 0.0f);
  updating_ = true;
  bool finished = false;
  // Index walk over a fixed count: tweens made meanwhile wait in pending_.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenCore& t = *active_[i];
    // Live is tested at each index because an earlier tween's callback may have killed this one or
    // nested it in a sequence.
    if (Live(t)) t.Step(t.ignoreTimeScale ? unscaledDt : scaledDt);
    // Also catches tweens killed or nested since the last Update, so their entries are swept even
    // if nothing ended in this walk.
    finished |= !Live(t);
  }
  if (finished) {
    // Completed tweens end here so their kill callbacks fire once, after the walk.
    for (size_t i = 0; i < n; ++i) {
      TweenCore& t = *active_[i];
      // Completion has already fired, so Kill(false) adds only the kill callback. updating_ is
      // still true, so tweens that callback creates go to pending_ and active_ stays stable.
      if (!t.killed_ && t.owner == nullptr && t.completed_ && t.autoKill) t.Kill(false);
    }
    // Erasing a nested tween only drops the manager's reference; the sequence holds its own.
    std::erase_if(active_, [](const std::shared_ptr<TweenCore>& t) {
      return t->killed_ || t->owner != nullptr;
    });
  }
  // Cleared before the merge; from here on Track appends straight to active_. Merged tweens get
  // their first step in the next Update.
  updating_ = false;
  if (!pending_.empty()) {
    active_.insert(active_.end(), std::make_move_iterator(pending_.begin()),
                   std::make_move_iterator(pending_.end()));
    pending_.clear();
  }
}

int TweenManager::Attach(FrameLoop& loop) {
  // The hook captures this, so remove it with the returned id before the manager is destroyed.
  return loop.Add(FrameLoop::Phase::Sequences,
                  [this] { Update(Time::deltaTime, Time::unscaledDeltaTime); });
}

int TweenManager::Kill(const void* target, bool complete) {
  if (target == nullptr) return 0;  // untargeted tweens all share the null key
  int count = 0;
  // Kill callbacks may add tweens; indices stay valid and new ones are not visited twice.
  for (auto* list : {&active_, &pending_}) {
    const size_t n = list->size();
    for (size_t i = 0; i < n; ++i) {
      // A copy of the pointer, not a reference into the list: a callback run by Kill may add
      // tweens and reallocate the vector.
      std::shared_ptr<TweenCore> t = (*list)[i];
      if (!Live(*t) || t->target != target) continue;
      t->Kill(complete);
      ++count;
    }
  }
  return count;
}

int TweenManager::KillAll(bool complete) {
  int count = 0;
  for (auto* list : {&active_, &pending_}) {
    // The count is taken up front, so tweens created by kill callbacks survive this call.
    const size_t n = list->size();
    for (size_t i = 0; i < n; ++i) {
      std::shared_ptr<TweenCore> t = (*list)[i];
      if (!Live(*t)) continue;
      t->Kill(complete);
      ++count;
    }
  }
  return count;
}

// Only sets a flag and runs no callbacks, so the lists cannot change and a plain range loop is
// enough. Tweens already in the requested state are counted too.
int TweenManager::SetPaused(const void* target, bool paused) {
  int count = 0;
  for (auto* list : {&active_, &pending_}) {
    for (auto& t : *list) {
      if (Live(*t) && t->target == target) {
        t->paused = paused;
        ++count;
      }
    }
  }
  return count;
}

int TweenManager::Pause(const void* target) {
  return SetPaused(target, true);
}

int TweenManager::Play(const void* target) {
  return SetPaused(target, false);
}

// Paused tweens count, as do completed ones kept alive with autoKill off.
bool TweenManager::IsTweening(const void* target) const {
  for (const auto* list : {&active_, &pending_}) {
    for (const auto& t : *list) {
      if (Live(*t) && t->target == target) return true;
    }
  }
  return false;
}

// Walks both lists in full, since they may hold dead entries and their sizes would overcount.
int TweenManager::Count() const {
  int count = 0;
  for (const auto* list : {&active_, &pending_}) {
    for (const auto& t : *list) count += Live(*t) ? 1 : 0;
  }
  return count;
}

}  // namespace eng
