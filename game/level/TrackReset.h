#pragma once
// What the game session needs of the track pieces that fired during a run (trigger animations,
// colour changers): a way to put them back as they were.

namespace vireon {

class TrackReset {
 public:
  virtual ~TrackReset() = default;
  /// Puts the piece back to its state before the run reached it.
  virtual void reset() = 0;
};

}  // namespace vireon
