#pragma once
// What the player sees of a level, as the generator can judge it before the level runs: the
// track against every sky the level shows, line and pad colours that stand out, orbits that end
// before the next lens, and how much of the track ahead is on screen before each turn. The
// headless validation (`sight on`, docs/track.md) judges the running level; these rules keep
// the generator from building one that fails it. Each check throws ScriptError.
#include <functional>
#include <string>
#include <vector>

#include "game/levelgen/CameraSeat.h"
#include "game/levelgen/TrackPath.h"

namespace vireon::levelgen {

struct SkyColour {
  std::string colour, where;
};

struct ContrastEntry {
  std::string line, sky, where;
  double difference;
};

class SightModel {
 public:
  static constexpr double kMinTrackContrast = 20;    ///< CIE76, each tile tone against each sky
  static constexpr double kOrbitReturn = 1.0;        ///< s an orbit's camera takes to settle again
  static constexpr double kMinLookAhead = 1.5;       ///< s of track a player must see coming
  static constexpr double kLookAheadBefore = 0.3;    ///< s before a turn its look-ahead is taken
  static constexpr double kAspect = 720.0 / 1280.0;  ///< the portrait frame, width over height

  /// Every sky colour the level holds for longer than a flash.
  static std::vector<SkyColour> Skies(const Json& script);
  static void CheckContrast(const Json& script);
  static void CheckPads(const Json& script);
  static void CheckLineColours(const Json& script);
  /// The head against every sky, fog and exposure colour; the differences for the report.
  static std::vector<ContrastEntry> CheckLineAgainstSkies(const Json& script);
  static void CheckOrbits(const Json& lenses, const WhenFn& when);
  /// The nearest the halfway point into the fog can be at time t.
  static double FogHalfAt(const Json& script, const Json& lenses, const WhenFn& when, double t);
  /// Seconds of the path after t that a camera at `cam` looking along `f` shows on screen and
  /// nearer than `half` (halfway into the fog), at most `limit`.
  static double LookAhead(const TrackPath& path, const Vec3& cam, const Vec3& f, double half,
                          double fov, double t, double limit = 4.0, double step = 1.0 / 60);
};

}  // namespace vireon::levelgen
