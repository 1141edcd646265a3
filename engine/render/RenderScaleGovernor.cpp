/*
 * Gathers frame timings into windows and changes the scale at most once per full window. Missed
 * intervals step it down, while spare work time has to last several windows to step it up. The
 * window after a step down decides whether that step stays.
 */
#include "engine/render/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Reorders the vector, which must not be empty; an even count gives the upper of the two middle
// values.
double Median(std::vector<double>& v) {
  auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

}  // namespace

float RenderScaleGovernor::Add(double interval, double work, double budget) {
  intervals_.push_back(interval);
  works_.push_back(work);
  if (static_cast<int>(works_.size()) < settings_.window) return scale_;
  const double spacing = Median(intervals_), cost = Median(works_);
  intervals_.clear();
  works_.clear();
  if (judging_) {
    judging_ = false;
    // With gain 0.9 and 10 ms before, a median of 9.5 ms exceeds 9 ms and undoes the step.
    if (cost > settings_.gain * workBefore_) {
      // Smaller was not cheaper: back up, and stay at or above this scale from now on.
      scale_ = std::round(std::min(settings_.highest, scale_ + settings_.stepDown) * 20.0f) / 20.0f;
      floor_ = scale_;
      return scale_;
    }
  }
  const float lowest = std::max(settings_.lowest, floor_);
  if (spacing > settings_.miss * budget) {
    if (scale_ > lowest) {
      judging_ = true;
      workBefore_ = cost;
    }
    scale_ = std::max(lowest, scale_ - settings_.stepDown);
    calm_ = 0;
  } else if (cost < settings_.room * budget && ++calm_ >= settings_.calmWindows) {
    scale_ = std::min(settings_.highest, scale_ + settings_.stepUp);
    calm_ = 0;
  } else if (cost >= settings_.room * budget) {
    calm_ = 0;
  }
  scale_ = std::round(scale_ * 20.0f) / 20.0f;  // whole steps: no drift from repeated sums
  return scale_;
}

void RenderScaleGovernor::Reset() {
  scale_ = settings_.highest;
  calm_ = 0;
  judging_ = false;
  floor_ = 0;
  intervals_.clear();
  works_.clear();
}

}  // namespace eng
