#pragma once
#include <array>
#include <deque>
#include <functional>

namespace eng {

class FrameClock;

/// One frame, in this order: input, main-thread queue, physics (and its messages), Update,
/// timed sequences and tweens, LateUpdate, render, deferred destroys. Rooms hook their work into
/// a phase; hooks of one phase run in the order they were added.
class FrameLoop {
 public:
  enum class Phase { Input, MainQueue, Physics, Update, Sequences, LateUpdate, Render, EndOfFrame };
  static constexpr int kPhaseCount = 8;

  explicit FrameLoop(FrameClock& clock) : clock_(&clock) {}

  /// Adds work to a phase; returns an id for Remove. Added from a hook, it starts next frame.
  int Add(Phase phase, std::function<void()> work);
  /// Removes a hook; from a hook, it is skipped from then on and dropped after the frame.
  void Remove(int id);
  void SetClock(FrameClock& clock) { clock_ = &clock; }

  /// Advances Time by the clock's next delta and runs every phase once.
  void Step();
  /// Runs `frames` frames.
  void Run(int frames);

 private:
  struct Hook {
    int id;
    std::function<void()> work;
    bool removed = false;  // kept until the frame ends: it may be the hook running now
  };
  void DropRemoved();

  FrameClock* clock_;
  // A deque keeps a running hook in place when another hook adds one.
  std::array<std::deque<Hook>, kPhaseCount> hooks_;
  int nextId_ = 1;
  int stepping_ = 0;      // depth of Step calls under way
  bool removed_ = false;  // hooks removed while stepping, still to be erased
};

}  // namespace eng
