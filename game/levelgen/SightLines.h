#pragma once
// The lines of sight from the camera to the head along the whole run, for asking whether a
// standing object would cut one.
#include <functional>
#include <utility>
#include <vector>

#include "game/levelgen/CameraSeat.h"
#include "game/levelgen/TrackPath.h"

namespace vireon::levelgen {

class SightLines {
 public:
  /// Steps the rig as the running level does (blending toward the head at `follow` a second),
  /// every `every`-th frame up to `endT` seconds.
  SightLines(const TrackPath& path, const std::function<double(double)>& heightAt, double endT,
             const CameraSeat& seat, double follow, int every = 3);
  /// True when the box lo..hi (grown by `pad`) stands between the camera and the head at some
  /// point of the run.
  bool CutBy(Vec3 lo, Vec3 hi, double pad = 0.6) const;
  static bool SegmentHitsBox(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi);

 private:
  std::vector<std::pair<Vec3, std::vector<Vec3>>> points_;
};

}  // namespace vireon::levelgen
