#pragma once
// Smooths the estimate of what the listener hears into a clock a game can follow: it never
// steps backwards and drifts toward the estimate, so jitter in the device's callbacks does not
// reach the line. A jump beyond `snapDistance` (a seek, a loop, a restart) is followed at once.
namespace eng {

struct HeardClockSettings {
  double snapDistance = 0.05;  ///< an estimate this far from the prediction is a jump (s)
  double timeConstant = 0.1;   ///< the error falls to 1/e in this much clock time (s)
};

class HeardClock {
 public:
  explicit HeardClock(HeardClockSettings settings = {}) : settings_(settings) {}

  /// Takes the estimate `raw` (seconds of the clip heard) at clock time `now` (seconds of the
  /// backend's clock) and returns the smoothed position. `running`: the position advances with
  /// the clock (false while paused or stopped).
  double Update(double now, double raw, bool running);
  /// Forgets the past: the next Update takes its estimate as it is.
  void Reset() { started_ = false; }

  /// The last smoothed position (seconds).
  double value() const { return value_; }
  /// The last estimate minus the smoothed position (seconds).
  double error() const { return error_; }

 private:
  HeardClockSettings settings_;
  bool started_ = false;
  double value_ = 0, lastNow_ = 0, error_ = 0;
};

}  // namespace eng
