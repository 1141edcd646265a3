#pragma once
// The line's path, frame by frame (frames of the 1/60 s headless step, fractions allowed): it
// runs Speed x 5 units a second from (0, 0.5, 0) along +Z and turns between +Z and +X at the
// turn frames.
#include <vector>

namespace vireon::levelgen {

constexpr double kDt = 1.0 / 60.0;

struct Heading {
  double dx, dz;
};
/// 0 is +Z (yaw 0), 1 is +X (yaw 90).
inline constexpr Heading kHeadings[2] = {{0.0, 1.0}, {1.0, 0.0}};
inline constexpr double kYaw[2] = {0.0, 90.0};

struct Corner {
  double frame = 0, x = 0, z = 0;
  int heading = 0;  ///< after this corner
};

struct PathPoint {
  double x = 0, z = 0;
  int heading = 0;
};

class TrackPath {
 public:
  /// Refuses (ScriptError) a turn frame not after the one before.
  TrackPath(double speed, const std::vector<double>& turnFrames);
  /// Head centre and heading after `frame` frames of running.
  PathPoint At(double frame) const;
  PathPoint AtTime(double t) const { return At(t / kDt); }
  /// Seconds from t to the nearest turn (1e9 with none).
  double NearestCornerSeconds(double t) const;
  /// The start (frame 0) and every corner.
  const std::vector<Corner>& corners() const { return corners_; }
  double velocity() const { return v_; }  ///< world units a second
  double step() const { return step_; }   ///< world units a frame

 private:
  double v_, step_;
  std::vector<Corner> corners_;
};

}  // namespace vireon::levelgen
