#pragma once
// Where the camera looks from along the path: the angles and distance of the camera lens in
// force at each time (both ends of a lens's glide), and the sides an orbit sweeps.
#include <array>
#include <functional>
#include <vector>

#include "game/levelgen/ScriptJson.h"

namespace vireon::levelgen {

using Vec3 = std::array<double, 3>;
using WhenFn = std::function<double(const Json&)>;

struct SeatView {
  Vec3 forward;
  double distance;
};

class CameraSeat {
 public:
  CameraSeat(const Json& camera, const Json& lenses, const WhenFn& when);
  /// The views that can be in force at time t: a view holds from its lens to the end of the
  /// next lens's glide. An orbit counts every side (scenery must never stand in the way) unless
  /// `sweepOnly`: then the angles it actually sweeps.
  std::vector<SeatView> At(double t, bool sweepOnly = false) const;
  /// The camera's view direction for rig angles [pitch, yaw, roll] in degrees.
  static Vec3 Forward(double pitch, double yaw);

 private:
  struct View {
    double start, glide, pitch, yaw, distance;
  };
  struct Orbit {
    double start, end, pitch, distance;
    std::vector<double> yaws;
  };
  std::vector<View> views_;
  std::vector<Orbit> orbits_;
};

}  // namespace vireon::levelgen
