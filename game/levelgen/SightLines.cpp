/*
 * Samples where the head and its possible cameras are during a run, then answers whether a box
 * blocks the view between them. The constructor does all the stepping and stores the head with one
 * camera point per seat view; CutBy only reads those points, so it can be asked about many objects
 * cheaply.
 */
#include "game/levelgen/SightLines.h"

#include <algorithm>
#include <cmath>

namespace vireon::levelgen {

SightLines::SightLines(const TrackPath& path, const std::function<double(double)>& heightAt,
                       double endT, const CameraSeat& seat, double follow, int every) {
  const PathPoint p0 = path.AtTime(0.0);
  double rx = p0.x, rz = p0.z;
  const double dt = 1.0 / 60;
  for (long frame = 0; double(frame) * dt <= endT; ++frame) {
    const double t = double(frame) * dt;
    const PathPoint p = path.AtTime(t);
    const double y = heightAt(t);
    // At `follow` 3 the rig closes 0.05 of the gap each frame; the cap stops it overshooting at
    // rates above 60.
    const double k = std::min(1.0, follow * dt);
    rx = rx + (p.x - rx) * k;
    rz = rz + (p.z - rz) * k;
    // The rig moves on every frame and only the storing is thinned out, since a larger step would
    // change the blend. `every` must be at least 1.
    if (frame % every == 0) {
      std::vector<Vec3> cams;
      for (const SeatView& v : seat.At(t))
        cams.push_back({rx - v.forward[0] * v.distance, 0.5 - v.forward[1] * v.distance,
                        rz - v.forward[2] * v.distance});
      points_.push_back({{p.x, y, p.z}, std::move(cams)});
    }
  }
}

// Clips the segment axis by axis to the share [t0, t1] inside the box; an empty share is a miss.
// Going from x 0 to 10 past a box from 2 to 4 leaves [0.2, 0.4]. Touching a face counts as a hit.
bool SightLines::SegmentHitsBox(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi) {
  double t0 = 0.0, t1 = 1.0;
  for (int k = 0; k < 3; ++k) {
    const double d = b[k] - a[k];
    // An axis with almost no movement would divide by nearly zero, so only its position is tested.
    if (std::fabs(d) < 1e-9) {
      if (a[k] < lo[k] || a[k] > hi[k]) return false;
      continue;
    }
    double u = (lo[k] - a[k]) / d, v = (hi[k] - a[k]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

bool SightLines::CutBy(Vec3 lo, Vec3 hi, double pad) const {
  for (int k = 0; k < 3; ++k) {
    lo[k] -= pad;
    hi[k] += pad;
  }
  for (const auto& [head, cams] : points_) {
    for (const Vec3& cam : cams) {
      // Quick reject: the sight line's footprint must reach the box.
      if (std::max(head[0], cam[0]) < lo[0] || std::min(head[0], cam[0]) > hi[0] ||
          std::max(head[2], cam[2]) < lo[2] || std::min(head[2], cam[2]) > hi[2])
        continue;
      if (SegmentHitsBox(head, cam, lo, hi)) return true;
    }
  }
  return false;
}

}  // namespace vireon::levelgen
