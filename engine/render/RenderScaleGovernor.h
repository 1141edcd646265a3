#pragma once
// The automatic render scale: lowers the 3D part's resolution while frames miss their budget
// and raises it again while they have room, judged on the median of a window of frames so
// that one slow frame moves nothing. A step down that does not make frames cheaper is taken
// back and not tried again (on the software rasteriser stretching the smaller picture over
// the window costs more than drawing the scene at full size).
#include <vector>

namespace eng {

struct RenderScaleGovernorSettings {
  float lowest = 0.5f;    ///< Scale never goes below this
  float highest = 1.0f;   ///< nor above this
  float stepDown = 0.1f;  ///< Taken at once when frames are missed
  float stepUp = 0.05f;   ///< Taken after `calmWindows` windows with room
  int window = 30;        ///< Frames per judgement
  float miss = 1.15f;     ///< Median frame interval above this many budgets: missed
  float room = 0.6f;      ///< Median frame work below this many budgets: room
  int calmWindows = 2;
  float gain = 0.9f;  ///< A step down must bring the median work under this share of before
};

class RenderScaleGovernor {
 public:
  explicit RenderScaleGovernor(RenderScaleGovernorSettings settings = {})
      : settings_(settings), scale_(settings.highest) {}

  /// One drawn frame: `interval` seconds since the previous frame began, `work` seconds it took
  /// until its picture was handed over (the frame cap's wait excluded), `budget` seconds a
  /// frame may take. Returns the scale for the frames that follow.
  float Add(double interval, double work, double budget);
  float scale() const { return scale_; }
  /// Starts over at full scale (a new level, the mode switched on).
  void Reset();

 private:
  RenderScaleGovernorSettings settings_;
  float scale_;
  int calm_ = 0;
  bool judging_ = false;   // the last window was the first after a step down
  double workBefore_ = 0;  // median work of the window that led to it
  float floor_ = 0;        // lowest scale worth drawing at, once a step down did not help
  std::vector<double> intervals_, works_;
};

}  // namespace eng
