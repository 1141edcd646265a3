#pragma once
#include <array>
#include <functional>
#include <vector>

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

  /// Adds work to a phase; returns an id for Remove.
  int Add(Phase phase, std::function<void()> work);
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
  };
  FrameClock* clock_;
  std::array<std::vector<Hook>, kPhaseCount> hooks_;
  int nextId_ = 1;
};

}  // namespace eng
