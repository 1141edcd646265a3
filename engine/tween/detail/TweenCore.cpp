#include "engine/tween/detail/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace eng::detail {

float TweenCore::TotalDuration() const {
  if (loops < 0) return std::numeric_limits<float>::infinity();
  return delay + LoopDuration() * static_cast<float>(std::max(loops, 1));
}

bool TweenCore::Fire(const std::function<void()>& fn) {
  if (fn && !silent_) fn();
  return !killed_;
}

void TweenCore::RenderLoop(int loop, float local) {
  const float d = LoopDuration();
  const bool backwards = loopType == LoopType::Yoyo && (loop & 1) != 0;
  Render(backwards ? d - local : local, loop);
}

void TweenCore::MoveTo(double position) {
  if (killed_) return;
  if (alive && !alive()) {
    Kill(false);
    return;
  }
  const double total = TotalDuration();
  position = std::clamp(position, 0.0, total);
  const bool backwards = position < position_;
  position_ = position;

  const double active = position - delay;
  if (active < 0.0) {
    // Only a tween moved back into its delay (nested in a yoyo or restarted) draws here.
    if (started_ && backwards) {
      loop_ = 0;
      completed_ = false;
      RenderLoop(0, 0.0f);
    }
    return;
  }
  if (!started_) {
    started_ = true;
    OnStart();
    if (!Fire(onStart)) return;
    OnLoopBegin(0);
  }

  const float d = LoopDuration();
  const int lastLoop = loops < 0 ? std::numeric_limits<int>::max() : std::max(loops, 1) - 1;
  int loop = 0;
  float local = d;
  if (d > 0.0f) {
    const double q = std::floor(active / d);
    loop = q >= static_cast<double>(lastLoop) ? lastLoop : static_cast<int>(q);
    local = static_cast<float>(std::min(active - static_cast<double>(loop) * d, double{d}));
  } else if (loops >= 0) {
    loop = lastLoop;  // zero-length: every loop passes at once
  }

  // Each loop boundary crossed in this move draws that loop's end first, so sequences fire
  // every callback and Incremental loops land exactly.
  while (loop_ < loop) {
    RenderLoop(loop_, d);
    if (!Fire(onStepComplete)) return;
    ++loop_;
    OnLoopBegin(loop_);
    if (killed_) return;
  }
  if (loop < loop_) {
    loop_ = loop;
  }
  RenderLoop(loop_, local);
  if (!Fire(onUpdate)) return;

  if (position >= total) {
    if (!completed_) {
      completed_ = true;
      if (!Fire(onStepComplete)) return;
      Fire(onComplete);
    }
  } else {
    completed_ = false;
  }
}

void TweenCore::Kill(bool complete) {
  if (killed_) return;
  if (complete && !completed_ && (!alive || alive())) {
    const float total = TotalDuration();
    if (std::isinf(total)) {
      // Infinite loops have no end: finish the loop under way, then report completion.
      MoveTo(delay + LoopDuration() * (loop_ + 1.0) - 1e-6);
      RenderLoop(loop_, LoopDuration());
      if (!killed_) {
        completed_ = true;
        Fire(onComplete);
      }
    } else {
      MoveTo(total);
    }
    if (killed_) return;
  }
  killed_ = true;
  OnKilled();
  // Moved out first: a kill callback must not outlive the tween that holds it.
  auto fn = std::move(onKill);
  onKill = nullptr;
  if (fn) fn();
}

void TweenCore::Restart() {
  if (killed_) return;
  if (started_) {
    silent_ = true;
    MoveTo(0.0f);
    silent_ = false;
  }
  position_ = 0.0;
  loop_ = 0;
  completed_ = false;
  paused = false;
  OnRestart();
}

}  // namespace eng::detail
