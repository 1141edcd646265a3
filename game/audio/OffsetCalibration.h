#pragma once
// The audio offset calibration: a metronome of the game's own tap sound for 16 beats, the
// player taps along, and the median of the tap errors (tap moment minus the moment the click
// is heard) becomes the audio offset. Times are seconds on one clock (the frame clock, with
// the taps' moments inside their frames); the click's heard moment is when it was started
// plus the device's output latency and the current offset.
#include <optional>
#include <string>
#include <vector>

namespace vireon {

class OffsetCalibration {
 public:
  static constexpr int kBeats = 16;
  static constexpr double kInterval = 0.5;  ///< seconds between beats (120 a minute)
  static constexpr double kLeadIn = 1.0;    ///< seconds from the start to the first beat
  static constexpr int kMinTaps = 8;        ///< fewer matched taps give no result

  /// Starts over at `now`; `heardDelay` is the output latency plus the current audio offset
  /// (seconds from starting a click to hearing it).
  void Start(double now, double heardDelay);
  /// The delay for clicks started from now on (it moves with where the device is within its
  /// buffer): seconds from starting a click to hearing it, the audio offset included.
  void SetHeardDelay(double heardDelay) { delay_ = heardDelay; }
  /// Call once a frame with the frame's time: true when a click is due now (the caller starts
  /// the sound). The click is taken as started at `now`.
  bool Update(double now);
  /// A tap at `time` (a moment within the current frame).
  void Tap(double time);

  bool running() const { return running_; }
  bool finished() const { return finished_; }
  /// Beats clicked so far.
  int beatsPlayed() const { return static_cast<int>(heard_.size()); }
  /// Each matched tap's error, milliseconds (positive: late), in tap order.
  const std::vector<double>& errorsMs() const { return errors_; }
  /// The median error in milliseconds once finished with enough taps.
  std::optional<double> medianMs() const;
  /// A short line for the screen ("Offset +40 ms from 16 taps", "Tap along with the clicks").
  std::string Status() const;

 private:
  double HeardAt(int beat) const;
  void Match();

  bool running_ = false, finished_ = false;
  double start_ = 0, delay_ = 0;
  std::vector<double> heard_;  // heard moment of each click played
  std::vector<double> taps_;   // every tap's moment
  std::vector<double> errors_;
};

}  // namespace vireon
