/*
 * Turns the script's camera and its BaseLens items into views in time order plus a list of orbits,
 * and answers which of them can be in force at a given time. The constructor sorts the lenses and
 * splits them: surround lenses become orbits, the others views. At() gathers the overlapping views
 * first, because a sweep-only orbit borrows their distances.
 */
#include "game/levelgen/CameraSeat.h"

#include <algorithm>
#include <cmath>

#include "game/levelgen/SightModel.h"

namespace vireon::levelgen {

namespace {

double Radians(double deg) {
  return deg * (M_PI / 180.0);
}

void Angles(const Json& rot, double& pitch, double& yaw) {
  if (!rot.is_array() || rot.size() < 2) throw ScriptError("a rotation must be [pitch, yaw, roll]");
  pitch = AsNumber(rot[0], "Rotate");
  yaw = AsNumber(rot[1], "Rotate");
}

}  // namespace

// Positive pitch looks down: (0, 0) is +Z, (90, 0) is straight down, and (45, 45) is about (0.5,
// -0.707, 0.5).
Vec3 CameraSeat::Forward(double pitch, double yaw) {
  const double p = Radians(pitch), y = Radians(yaw);
  return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

CameraSeat::CameraSeat(const Json& camera, const Json& lenses, const WhenFn& when) {
  // Starts at -1 so the opening view is already in force at time 0.
  View first{-1.0, 0.0, 45, 45, Number(camera, "distance", 22)};
  if (camera.is_object() && camera.contains("rotate"))
    Angles(camera["rotate"], first.pitch, first.yaw);
  views_.push_back(first);
  std::vector<std::pair<double, const Json*>> cams;
  for (const auto& l : lenses)
    if (Text(l, "type", "") == "BaseLens") cams.push_back({when(l), &l});
  // Stable, so lenses at the same time keep the script's order.
  std::stable_sort(cams.begin(), cams.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [t, lp] : cams) {
    const Json& lens = *lp;
    if (lens.value("IsSurround", false)) {
      const double angleIn = Number(lens, "SurroundAngle", 360);
      const double speed = Number(lens, "SurroundSpeed", 25);
      const double turn = std::max(0.0, angleIn - 10) / speed;
      // The sweep is 10 degrees short of the written angle: the defaults 360 and 25 give 350
      // degrees in 14 s, sampled below as 36 yaws.
      const double angle = std::max(0.0, angleIn - 10);
      const int sign = speed >= 0 ? 1 : -1;
      double pitch = 45, yaw = 45;
      if (lens.contains("Rotate")) Angles(lens["Rotate"], pitch, yaw);
      Orbit o{t, t + turn + SightModel::kOrbitReturn, pitch, Number(lens, "NewDistance", 10), {}};
      for (int a = 0; a <= int(angle); a += 10) o.yaws.push_back(yaw + sign * a);
      orbits_.push_back(std::move(o));
      continue;
    }
    View v{t, Number(lens, "NeedTime", 2), 0, 0, Number(lens, "NewDistance", 10)};
    if (lens.contains("Rotate")) Angles(lens["Rotate"], v.pitch, v.yaw);
    views_.push_back(v);
  }
}

std::vector<SeatView> CameraSeat::At(double t, bool sweepOnly) const {
  std::vector<SeatView> out;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    // Both views count during a glide: a lens at 10 s gliding for 2 s leaves the one before it in
    // force until 12 s. The last view has no end.
    const double until = i + 1 < views_.size() ? views_[i + 1].start + views_[i + 1].glide : 1e9;
    if (views_[i].start <= t && t <= until)
      out.push_back({Forward(views_[i].pitch, views_[i].yaw), views_[i].distance});
  }
  for (const Orbit& o : orbits_) {
    if (!(o.start <= t && t <= o.end)) continue;
    // The orbit circles at the distance the camera had when it began.
    std::vector<double> before;
    for (const auto& v : out) before.push_back(v.distance);
    if (before.empty()) before.push_back(o.distance);
    if (sweepOnly) {
      for (const double yaw : o.yaws)
        for (const double d : before) out.push_back({Forward(o.pitch, yaw), d});
    } else {
      for (int yaw = 0; yaw < 360; yaw += 30) out.push_back({Forward(o.pitch, yaw), o.distance});
    }
  }
  // A time before the opening view still gets an answer.
  if (out.empty()) out.push_back({Forward(views_[0].pitch, views_[0].yaw), views_[0].distance});
  return out;
}

}  // namespace vireon::levelgen
