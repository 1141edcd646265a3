#include "engine/audio/HeardClock.h"

#include <algorithm>
#include <cmath>

namespace eng {

double HeardClock::Update(double now, double raw, bool running) {
  const double dt = started_ ? std::max(0.0, now - lastNow_) : 0.0;
  lastNow_ = now;
  const double predicted = value_ + (running ? dt : 0.0);
  if (!started_ || std::abs(raw - predicted) > settings_.snapDistance) {
    started_ = true;
    value_ = raw;
    error_ = 0;
    return value_;
  }
  // Close a share of the gap each read, by how much clock time passed: the same pull at any
  // frame rate. Held at the last value rather than stepping back.
  const double pull =
      settings_.timeConstant > 0 ? 1.0 - std::exp(-dt / settings_.timeConstant) : 1.0;
  value_ = std::max(value_, predicted + (raw - predicted) * pull);
  error_ = raw - value_;
  return value_;
}

}  // namespace eng
