/*
 * Condenses the recorded frames into medians, a 99th percentile, maxima and the slowest frames,
 * working on copies so the record keeps its order.
 */
#include "engine/time/FrameTimes.h"

#include <algorithm>

namespace eng {
namespace {

double At(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  // Rank is q times the count, rounded down: four values at 0.5 give index 2, the upper middle
  // one, not an average.
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  return v[k];
}

}  // namespace

FrameTimes::Summary FrameTimes::Summarise(size_t worst) const {
  Summary s;
  s.frames = static_cast<int64_t>(frames_.size());
  if (frames_.empty()) return s;
  std::vector<double> work, interval;
  for (const Frame& f : frames_) {
    work.push_back(f.work);
    // A first frame's 0 is no measurement, so this list can stay empty.
    if (f.interval > 0) interval.push_back(f.interval);
  }
  s.medianWork = At(work, 0.5);
  s.p99Work = At(work, 0.99);
  s.maxWork = *std::max_element(work.begin(), work.end());
  s.medianInterval = At(interval, 0.5);
  s.maxInterval = interval.empty() ? 0 : *std::max_element(interval.begin(), interval.end());
  std::vector<Frame> sorted = frames_;
  // Capped so the partial sort's middle never passes the end.
  const size_t n = std::min(worst, sorted.size());
  std::partial_sort(sorted.begin(), sorted.begin() + std::ptrdiff_t(n), sorted.end(),
                    [](const Frame& a, const Frame& b) { return a.work > b.work; });
  s.worst.assign(sorted.begin(), sorted.begin() + std::ptrdiff_t(n));
  return s;
}

}  // namespace eng
