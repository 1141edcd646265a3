/*
 * Judges whether a player can see the track and the line, from colours, camera lenses and fog. The
 * colour checks read the raw script, and two of them share the list of backgrounds that Skies
 * gathers. CheckOrbits and FogHalfAt work on lens times instead, which the caller supplies through
 * `when`. FogHalfAt finds a fog distance, and LookAhead measures how many seconds of path stay in
 * view within such a distance. The checks throw ScriptError at the first failure and keep no state
 * between calls.
 */
#include "game/levelgen/SightModel.h"

#include <algorithm>
#include <cmath>

#include "game/levelgen/Colours.h"

namespace vireon::levelgen {

namespace {

const Json kEmpty = Json::object();

// Returns a reference, so a missing key needs an object that outlives the call: kEmpty. A value
// that is not an object is passed on as it is, and the readers here treat it as having no keys.
const Json& Obj(const Json& o, const char* key) {
  if (!o.is_object()) return kEmpty;
  const auto it = o.find(key);
  return it == o.end() ? kEmpty : *it;
}

// Anything but an array reads as an empty list, so the loops over it simply do nothing.
const Json& List(const Json& o, const char* key) {
  static const Json empty = Json::array();
  if (!o.is_object()) return empty;
  const auto it = o.find(key);
  return it == o.end() || !it->is_array() ? empty : *it;
}

std::string Hex(const Json& o, const char* key, const std::string& fallback) {
  if (!o.is_object() || !o.contains(key)) return fallback;
  return Colours::HexOf(o[key], key);
}

// A script value as Python printed it in the first generator's refusals ("None" when absent).
std::string Shown(const Json& o, const char* key) {
  if (!o.is_object() || !o.contains(key)) return "None";
  const Json& v = o[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

// Gathers each background colour the level can settle on, paired with the words a refusal uses for
// it. Fog without a colour takes the sky's. An ExposureLens with a StartDuration of 0.5 and
// RecoverColot true is left out; without RecoverColot its colour is kept, because that flag
// defaults to false.
std::vector<SkyColour> SightModel::Skies(const Json& script) {
  const Json& theme = Obj(script, "theme");
  const std::string sky = Hex(theme, "sky", "#9FD3E6");
  std::vector<SkyColour> out = {{sky, "the sky"},
                                {Hex(Obj(script, "fog"), "color", sky), "the fog"}};
  for (const auto& lens : List(script, "lenses")) {
    const std::string kind = Need(lens, "type").get<std::string>();
    const std::string where = "the " + kind + " at beat " +
                              (lens.contains("beat") ? Shown(lens, "beat") : Shown(lens, "time"));
    if (kind == "FogLens" && lens.contains("newColor"))
      out.push_back({Colours::HexOf(lens["newColor"], "newColor"), where});
    // A flash that recovers is judged frame by frame in the running level; one that keeps its
    // colour (colour-only, or no recovery) is the new sky.
    if (kind == "ExposureLens" && lens.contains("newColor") &&
        (Number(lens, "StartDuration", 1) <= 0 || !lens.value("RecoverColot", false)))
      out.push_back({Colours::HexOf(lens["newColor"], "newColor"), where});
  }
  return out;
}

// Compares both tile colours with every background, whenever in the song it appears. Colours the
// script leaves out are judged by their fallbacks, so setting only the sky can still be refused.
void SightModel::CheckContrast(const Json& script) {
  const Json& theme = Obj(script, "theme");
  const std::vector<std::pair<const char*, const char*>> keys = {{"tileA", "#E9E4D8"},
                                                                 {"tileB", "#D8D0BE"}};
  const auto skies = Skies(script);
  for (const auto& [key, fallback] : keys) {
    const std::string tile = Hex(theme, key, fallback);
    for (const auto& s : skies) {
      const double d = Colours::DeltaE(tile, s.colour);
      if (d < kMinTrackContrast)
        throw ScriptError("the track colour " + std::string(key) + " " + tile +
                          " is too close to " + s.where + ", " + s.colour + " (difference " +
                          Fixed(d, 0) + ", at least " + Short(kMinTrackContrast) + " needed)");
    }
  }
}

namespace {

// The starting colour comes first, then one entry for each TailColor prop in script order, which
// also decides which colour a refusal names first.
std::vector<std::pair<std::string, std::string>> LineColours(const Json& script) {
  std::vector<std::pair<std::string, std::string>> out = {
      {Hex(script, "lineColor", "#FFB031"), "the line"}};
  for (const auto& prop : List(script, "props"))
    if (Text(prop, "kind", "") == "TailColor")
      out.push_back({Colours::HexOf(Need(prop, "color"), "TailColor"),
                     "the line from beat " + Shown(prop, "beat")});
  return out;
}

}  // namespace

// Pairs every line colour with every background regardless of time: two line colours and three
// backgrounds give six entries. A colour set late must therefore also stand out from an early sky.
// The report reaches the caller only when all pairs pass.
std::vector<ContrastEntry> SightModel::CheckLineAgainstSkies(const Json& script) {
  std::vector<ContrastEntry> report;
  const auto skies = Skies(script);
  for (const auto& [line, lwhere] : LineColours(script)) {
    for (const auto& s : skies) {
      const double d = Colours::DeltaE(line, s.colour);
      report.push_back({line, s.colour, s.where, Round(d, 1)});
      if (d < kMinTrackContrast)
        throw ScriptError(lwhere + " (" + line + ") is too close to " + s.where + ", " + s.colour +
                          " (difference " + Fixed(d, 1) + ", at least " + Short(kMinTrackContrast) +
                          " needed)");
    }
  }
  return report;
}

// A pad's colour is the jump's own, else the theme's accent, else the built-in one. It must differ
// from the starting line colour and both tiles, or the pad would blend into what lies around it.
void SightModel::CheckPads(const Json& script) {
  const Json& theme = Obj(script, "theme");
  const std::vector<std::pair<std::string, std::string>> against = {
      {"line", Hex(script, "lineColor", "#FFB031")},
      {"tileA", Hex(theme, "tileA", "#E9E4D8")},
      {"tileB", Hex(theme, "tileB", "#D8D0BE")}};
  for (const auto& jump : List(script, "jumps")) {
    const std::string pad = Hex(jump, "color", Hex(theme, "accent", "#7E57C2"));
    for (const auto& [what, c] : against) {
      const double d = Colours::DeltaE(pad, c);
      if (d < kMinTrackContrast)
        throw ScriptError("the jump pad at beat " + Shown(jump, "beat") + " (" + pad +
                          ") is too close to the " + what + " colour " + c + " (difference " +
                          Fixed(d, 0) + ", at least " + Short(kMinTrackContrast) + " needed)");
    }
  }
}

// Judges only the colours that TailColor props switch to; the starting line colour is not looked
// at here. A script without such props passes at once.
void SightModel::CheckLineColours(const Json& script) {
  const Json& theme = Obj(script, "theme");
  const std::vector<std::pair<std::string, std::string>> against = {
      {"wall", Hex(theme, "wall", "#C0504D")},
      {"corner", Hex(theme, "corner", "#4DB6AC")},
      {"tileA", Hex(theme, "tileA", "#E9E4D8")},
      {"tileB", Hex(theme, "tileB", "#D8D0BE")}};
  for (const auto& prop : List(script, "props")) {
    if (Text(prop, "kind", "") != "TailColor") continue;
    const std::string colour = Colours::HexOf(Need(prop, "color"), "TailColor");
    for (const auto& [what, c] : against) {
      const double d = Colours::DeltaE(colour, c);
      if (d < kMinTrackContrast)
        throw ScriptError("the line colour " + colour + " set at beat " + Shown(prop, "beat") +
                          " is too close to the " + what + " colour " + c + " (difference " +
                          Fixed(d, 0) + ", at least " + Short(kMinTrackContrast) + " needed)");
    }
  }
}

// Refuses a camera lens that starts before an earlier orbit has finished and returned. `cams`
// points into `lenses`, which must stay unchanged meanwhile.
void SightModel::CheckOrbits(const Json& lenses, const WhenFn& when) {
  std::vector<std::pair<double, const Json*>> cams;
  for (const auto& l : lenses)
    if (Text(l, "type", "") == "BaseLens") cams.push_back({when(l), &l});
  // Lenses may stand in any order in the script, but "next" below means next in time. The stable
  // sort keeps script order for equal times.
  std::stable_sort(cams.begin(), cams.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < cams.size(); ++i) {
    const auto& [t, lens] = cams[i];
    if (!lens->value("IsSurround", false)) continue;
    const double angle = Number(*lens, "SurroundAngle", 360),
                 speed = Number(*lens, "SurroundSpeed", 25);
    // With the defaults, an orbit at 10 s turns for (360 - 10) / 25 = 14 s, so it ends at 24 s
    // plus kOrbitReturn. The floor on speed avoids dividing by zero and makes a standing orbit
    // last so long that practically any later camera lens is refused.
    const double done = t + std::max(0.0, angle - 10) / std::max(speed, 1e-6) + kOrbitReturn;
    for (std::size_t k = i + 1; k < cams.size(); ++k)
      if (cams[k].first < done)
        throw ScriptError("the orbit lens at " + Fixed(t, 2) + " s runs until " + Fixed(done, 2) +
                          " s but the next camera lens comes at " + Fixed(cams[k].first, 2) + " s");
  }
}

// Gives the distance halfway between the fog's start and end at time t, after replaying the fog
// lenses up to then. The default 35 to 110 gives 72.5.
double SightModel::FogHalfAt(const Json& script, const Json& lenses, const WhenFn& when, double t) {
  const Json& fog = Obj(script, "fog");
  const double start = Number(fog, "start", 35), end = Number(fog, "end", 110);
  double half = start + 0.5 * (end - start);
  std::vector<std::pair<double, const Json*>> fogs;
  for (const auto& l : lenses)
    if (Text(l, "type", "") == "FogLens") fogs.push_back({when(l), &l});
  std::stable_sort(fogs.begin(), fogs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [t0, lens] : fogs) {
    // The list is sorted by time, so no later lens can have started either.
    if (t0 > t) break;
    const double s = Number(*lens, "StartDis", 0), e = Number(*lens, "EndDis", 0);
    const double next = s + 0.5 * (e - s);
    // While a lens is still blending, the nearer distance counts, so the result never assumes a
    // clearer view than either end of the change. Going from 72.5 to 40 gives 40 at once; going
    // back gives 40 until Duration has passed.
    half = t >= t0 + Number(*lens, "Duration", 1) ? next : std::min(half, next);
  }
  return half;
}

// Walks along the path from time t in steps of `step` seconds and returns the time ahead of the
// first point out of view, or `limit` if none is found. The camera stays where it is at t
// throughout. `step` must be above zero or the walk never ends, and `f` must have length one for
// `depth` to be a distance comparable with `half`.
double SightModel::LookAhead(const TrackPath& path, const Vec3& cam, const Vec3& f, double half,
                             double fov, double t, double limit, double step) {
  // A level vector at right angles to `f`: looking along +z gives +x. The cross product below then
  // gives +y as up.
  Vec3 right = {f[2], 0.0, -f[0]};
  double n = std::hypot(right[0], right[2]);
  // Looking straight up or down leaves no sideways part; dividing by 1 instead of 0 keeps NaN out
  // of the tests.
  if (n == 0) n = 1.0;
  right = {right[0] / n, 0.0, right[2] / n};
  const Vec3 up = {f[1] * right[2] - f[2] * right[1], f[2] * right[0] - f[0] * right[2],
                   f[0] * right[1] - f[1] * right[0]};
  // `fov` is the full vertical angle in degrees. At 60, ty is about 0.577, so a point 10 units
  // deep may lie 5.77 above or below the centre; the width follows from kAspect.
  const double ty = std::tan(fov * (M_PI / 180.0) / 2);
  const double tx = ty * kAspect;
  double ahead = 0.0;
  while (ahead < limit) {
    const PathPoint p = path.AtTime(t + ahead);
    // The point is taken at a fixed height of 0.5, so jumps do not affect the result.
    const Vec3 v = {p.x - cam[0], 0.5 - cam[1], p.z - cam[2]};
    const double depth = v[0] * f[0] + v[1] * f[1] + v[2] * f[2];
    // Must come before the divisions by depth: a point behind the camera would otherwise pass as
    // visible or divide by zero.
    if (depth <= 0 || depth >= half) return ahead;
    const double sx = std::fabs(v[0] * right[0] + v[2] * right[2]) / depth;
    const double sy = std::fabs(v[0] * up[0] + v[1] * up[1] + v[2] * up[2]) / depth;
    if (sx > tx || sy > ty) return ahead;
    ahead += step;
  }
  return limit;
}

}  // namespace vireon::levelgen
