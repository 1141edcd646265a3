/*
 * Plays a timeline by turning the sequence's own time into a position for each child, then firing
 * the callbacks between the last drawn time and the new one. The building calls place entries and
 * grow duration_ until the sequence starts. After that TweenCore drives it: OnLoopBegin rewinds
 * the children where a loop restarts, and Render moves them through MoveTo before firing the
 * sequence's own callbacks.
 */
#include "engine/tween/detail/SequenceCore.h"

#include <algorithm>
#include <cmath>

#include "engine/io/Log.h"

namespace eng::detail {

bool SequenceCore::Editable(const char* what) const {
  // started_ is set once the delay has passed and Restart leaves it set, so a sequence still in
  // its delay can be edited.
  if (started_ || killed_) {
    log::Warn("tween: {} on a sequence that has started or was killed is ignored", what);
    return false;
  }
  return true;
}

bool SequenceCore::Insert(float time, std::shared_ptr<TweenCore> tween) {
  if (!Editable("adding a tween")) return false;
  if (!tween || tween->killed_ || tween->started_ || tween->owner) {
    log::Warn("tween: a killed, started or already nested tween cannot join a sequence");
    return false;
  }
  // A sequence holding itself or one of its own owners would draw itself forever.
  for (const TweenCore* s = this; s != nullptr; s = s->owner) {
    if (s == tween.get()) {
      log::Warn("tween: a sequence cannot contain itself");
      return false;
    }
  }
  // An endless child would make TotalDuration infinite, and duration_ with it.
  if (tween->loops < 0) {
    log::Warn("tween: infinite loops inside a sequence play once");
    tween->loops = 1;
  }
  time = std::max(time, 0.0f);
  tween->owner = this;
  duration_ = std::max(duration_, time + tween->TotalDuration());
  lastStart_ = time;
  children_.push_back({std::move(tween), time});
  return true;
}

void SequenceCore::InsertCallback(float time, std::function<void()> fn) {
  if (!Editable("adding a callback")) return;
  time = std::max(time, 0.0f);
  duration_ = std::max(duration_, time);
  lastStart_ = time;
  // upper_bound lands after equal times, so callbacks sharing a time fire in the order added, or
  // reversed when playing backwards.
  const auto at = std::upper_bound(callbacks_.begin(), callbacks_.end(), time,
                                   [](float t, const Callback& c) { return t < c.time; });
  callbacks_.insert(at, {time, std::move(fn)});
}

void SequenceCore::Prepend(float seconds) {
  if (!Editable("prepending") || seconds <= 0.0f) return;
  for (auto& c : children_) c.start += seconds;
  for (auto& c : callbacks_) c.time += seconds;
  duration_ += seconds;
  lastStart_ = 0.0f;
}

void SequenceCore::AppendInterval(float seconds) {
  if (!Editable("adding an interval") || seconds <= 0.0f) return;
  lastStart_ = duration_;
  duration_ += seconds;
}

void SequenceCore::OnLoopBegin(int loop) {
  if (loop == 0 || loopType == LoopType::Yoyo) return;
  // A restarting loop rewinds its children last to first, so the earliest tween's start
  // value is what stays on a property shared by several.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    TweenCore& tw = *it->tween;
    // MoveTo could start an unstarted child here and capture its start value too early.
    if (!tw.started_) continue;
    const bool wasSilent = tw.silent_;
    tw.silent_ = true;
    tw.MoveTo(0.0);
    tw.silent_ = wasSilent;
  }
  // Below zero, so a callback at time 0 passes the forward test again.
  cursor_ = -1.0f;
}

void SequenceCore::Render(float time, int loop) {
  const float t = duration_ > 0.0f ? duration_ * Evaluate(ease, time / duration_) : 0.0f;
  const float from = cursor_;
  const bool forward = t >= from;
  cursor_ = t;

  auto moveChild = [&](Child& c) {
    TweenCore& tw = *c.tween;
    const float local = t - c.start;
    if (local < 0.0f && !tw.started_) return;  // not reached yet: leave the value alone
    const float clamped = std::clamp(local, 0.0f, tw.TotalDuration());
    // With start 2 and length 1, times 4 and 5 both clamp to 1. Skipping the repeat keeps a
    // finished child from overwriting a property a later child now drives.
    if (tw.started_ && clamped == tw.position()) return;  // already drawn there
    const bool wasSilent = tw.silent_;
    tw.silent_ = silent_;
    tw.MoveTo(clamped);
    tw.silent_ = wasSilent;
  };
  if (forward) {
    for (auto& c : children_) {
      moveChild(c);
      if (killed_) return;
    }
  } else {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      moveChild(*it);
      if (killed_) return;
    }
  }
  if (silent_) return;

  // Callbacks fire when the timeline passes their time, in the direction it is moving.
  if (forward) {
    for (size_t i = 0; i < callbacks_.size(); ++i) {
      const Callback& c = callbacks_[i];
      // The old time is excluded and the new one included: 0.9 to 1.0 fires a callback at 1.0, and
      // 1.0 to 1.1 does not repeat it.
      if (c.time > from && c.time <= t && c.fn) {
        c.fn();
        if (killed_) return;
      }
    }
  } else {
    for (size_t i = callbacks_.size(); i-- > 0;) {
      const Callback& c = callbacks_[i];
      if (c.time >= t && c.time < from && c.fn) {
        c.fn();
        if (killed_) return;
      }
    }
  }
}

void SequenceCore::OnKilled() {
  for (auto& c : children_) c.tween->Kill(false);
}

}  // namespace eng::detail
