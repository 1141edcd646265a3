/*
 * Turns a list of turn frames into corner positions once, then answers position queries by running
 * straight on from the last corner passed. Both use the same units-per-frame step, so the path is
 * continuous at each corner.
 */
#include "game/levelgen/TrackPath.h"

#include <algorithm>
#include <cmath>

#include "game/levelgen/ScriptJson.h"

namespace vireon::levelgen {

TrackPath::TrackPath(double speed, const std::vector<double>& turnFrames)
    : v_(speed * 5.0), step_(v_ * kDt) {
  // The start counts as a corner, so the first turn must come after frame 0.
  corners_.push_back({0, 0.0, 0.0, 0});
  int heading = 0;
  for (const double f : turnFrames) {
    const Corner p = corners_.back();
    if (f <= p.frame)
      throw ScriptError("turn at frame " + Short(f) + " is not after the previous one (" +
                        Short(p.frame) + ")");
    // The leg up to this turn still runs on the old heading. Speed 12 gives step 1, so turns at 30
    // and 50 put corners at (0, 30) and (20, 30).
    const Heading d = kHeadings[p.heading];
    const double x = p.x + d.dx * step_ * (f - p.frame), z = p.z + d.dz * step_ * (f - p.frame);
    heading = 1 - heading;
    corners_.push_back({f, x, z, heading});
  }
}

PathPoint TrackPath::At(double frame) const {
  // The last corner at or before `frame` (corners are in frame order).
  auto it = std::upper_bound(corners_.begin() + 1, corners_.end(), frame,
                             [](double f, const Corner& c) { return c.frame > f; });
  // The search starts at the second corner, so stepping back one is valid even for a negative
  // frame. A frame exactly on a turn gets the new heading.
  const Corner& c = *(it - 1);
  const Heading d = kHeadings[c.heading];
  return {c.x + d.dx * step_ * (frame - c.frame), c.z + d.dz * step_ * (frame - c.frame),
          c.heading};
}

double TrackPath::NearestCornerSeconds(double t) const {
  if (corners_.size() <= 1) return 1e9;
  double best = 1e300;
  for (std::size_t i = 1; i < corners_.size(); ++i)
    best = std::min(best, std::fabs(corners_[i].frame * kDt - t));
  return best;
}

}  // namespace vireon::levelgen
