#pragma once
// Every frame's cost, kept for a whole run: the work from the frame's start until its picture
// was handed over (the frame cap's wait excluded) and the interval since the frame before.
// Read by benchmarks to find the worst frame against the median.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class FrameTimes {
 public:
  struct Frame {
    int64_t number = 0;   ///< Time::frameCount of the frame
    double work = 0;      ///< seconds
    double interval = 0;  ///< seconds since the previous frame began (0 for the first)
  };
  struct Summary {
    int64_t frames = 0;
    double medianWork = 0, p99Work = 0, maxWork = 0;  ///< seconds
    double medianInterval = 0, maxInterval = 0;       ///< seconds
    std::vector<Frame> worst;                         ///< the slowest frames by work, slowest first
  };

  void Add(const Frame& frame) { frames_.push_back(frame); }
  void Clear() { frames_.clear(); }
  const std::vector<Frame>& frames() const { return frames_; }
  /// The frames so far; `worst` keeps that many of the slowest.
  Summary Summarise(std::size_t worst = 5) const;

 private:
  std::vector<Frame> frames_;
};

}  // namespace eng
