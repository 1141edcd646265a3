/*
 * Turns a level script and a beat clock into a scene tree and a report, and throws ScriptError for
 * a layout that breaks a rule. The constructor settles the turns and the path first, because items
 * are placed by asking the path where the line is at a song time. Build() then works in a set
 * order: the floor records the jump gaps that checkpoints and pickups are tested against, the end
 * makes the node the train check looks for, and the sight checks run on the finished layout. Many
 * refusals carry a subject and a time, so a caller can change that item and build again.
 */
#include "game/levelgen/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "game/levelgen/SightModel.h"

namespace vireon::levelgen {

namespace {

const Json kNoObject = Json::object();
const Json kNoList = Json::array();

// Returns a copy, so the fallback may be a temporary made in the call. The fallback stands in for
// a missing key only: a key written as null gives null.
Json Get(const Json& o, const char* key, const Json& fallback) {
  if (!o.is_object()) return fallback;
  const auto it = o.find(key);
  return it == o.end() ? fallback : *it;
}

// Python's view of a float in a refusal ("20.75", "20.0").
std::string Repr(double x) {
  std::string s = Json(x).dump();
  return s;
}

std::string G(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

long Floor(double x) {
  return static_cast<long>(std::floor(x));
}

// Round half to even, to a whole number, as the first generator rounded frame counts.
double RoundEven(double x) {
  // Relies on the default rounding mode, which sends halves to the even neighbour: 2.5 gives 2 and
  // 3.5 gives 4.
  return std::nearbyint(x);
}

Json Arr3(double a, double b, double c) {
  return Json::array({a, b, c});
}

std::vector<double> P3(double a, double b, double c) {
  return {a, b, c};
}

// Gives the object's text as a JSON string. The Animator components take their controller in this
// form, as text inside the scene and not as a nested object.
Json Dumps(const Json& j) {
  return j.dump();
}

constexpr long long kMaxId = 1000000;
// Up to 2^53 a double holds every whole number exactly.
constexpr long long kMaxSeed = 1LL << 53;
constexpr long long kMaxPieces = 1000;     // of one kind in one item
constexpr double kMaxLevelSeconds = 3600;  // a song longer than an hour is no level

}  // namespace

// The seed falls back to levelId + 1, so a level without one still draws the same scenery at each
// build: levelId 3 seeds with 4. The sign is dropped, so seeds 5 and -5 give the same level.
LevelBuilder::LevelBuilder(const Json& script, const BeatClock& clock)
    : s_(script),
      clock_(clock),
      rng_(static_cast<std::uint64_t>(
          std::llabs(Whole(script, "seed", Whole(script, "levelId", 0, -kMaxId, kMaxId) + 1,
                           -kMaxSeed, kMaxSeed)))) {
  if (!s_.is_object()) throw ScriptError("a level script is a JSON object");
  name_ =
      Need(s_, "name").is_string() ? Need(s_, "name").get<std::string>() : Need(s_, "name").dump();
  Need(s_, "levelId");
  levelId_ = static_cast<int>(Whole(s_, "levelId", 0, -kMaxId, kMaxId));
  speed_ = Get(s_, "speed", 2);
  // Written as a negation so that a NaN, which fails each comparison, is refused too.
  if (const double v = AsNumber(speed_, "speed"); !(v > 0 && v <= 10))
    throw ScriptError("speed " + speed_.dump() + " is not a speed (above 0, at most 10)");
  theme_ = Get(s_, "theme", Json::object());
  if (!theme_.is_object()) throw ScriptError("'theme' must be an object");
  // turnBeats_ and turnFrames_ run in step: index i is the same turn in both, and in the report's
  // "turns". The frames stay fractional, so a corner keeps the turn's exact song time and is not
  // moved to a whole frame.
  turnBeats_ = ExpandTurns(Need(s_, "turns"));
  for (const double b : turnBeats_) turnFrames_.push_back(BeatTime(b) / kDt);
  // Every time is bounded, so no loop over frames, beats or scenery runs away.
  for (const char* key : {"endBeat", "goalBeat"}) {
    const double t = BeatTime(AsNumber(Need(s_, key), key));
    if (!(std::fabs(t) <= kMaxLevelSeconds))
      throw ScriptError(std::string(key) + " lies at " + Fixed(t, 1) +
                        " s; a level lasts at most " + Short(kMaxLevelSeconds) + " s");
  }
  for (const double f : turnFrames_)
    if (!(f * kDt >= -kMaxLevelSeconds && f * kDt <= kMaxLevelSeconds))
      throw ScriptError("a turn lies at " + Fixed(f * kDt, 1) + " s; a level lasts at most " +
                        Short(kMaxLevelSeconds) + " s");
  // The song names the tile texture's folder and the audio clip, so it must be one plain name. A
  // missing song reads as empty text and is refused here as well.
  const std::string song = Text(s_, "song", "");
  if (song.empty() || song == "." || song == ".." || song.find_first_of("/\\") != std::string::npos)
    throw ScriptError("the song name '" + song + "' cannot name a file");
  // Needs the finished turn frames, and the widths below need its velocity, so these steps cannot
  // change places.
  path_ = std::make_unique<TrackPath>(speed_.get<double>(), turnFrames_);
  // Half the track's width is the distance the line covers in kTurnWindowS. A faster level gets a
  // wider track, and the time a player has at a corner stays the same.
  halfWidth_ = kTurnWindowS * path_->velocity();
  runOff_ = halfWidth_;  // floor past a corner: a missed turn leaves it and falls
  texturePath_ = "Textures/" + Text(s_, "song", "") + "/tile";
  if (!s_.contains("song")) Need(s_, "song");
  report_ = Json::object();
  report_["name"] = name_;
  report_["turns"] = Json::array();
  report_["checkpoints"] = Json::array();
  report_["warnings"] = Json::array();
}

// A missing key gives a shared empty list, so callers can loop without asking first, while a value
// of another type is refused. The result is a reference to the script's own value, or to that
// shared constant, not a copy.
const Json& LevelBuilder::List(const char* key) const {
  const auto it = s_.find(key);
  if (it == s_.end()) return kNoList;
  if (!it->is_array()) throw ScriptError(std::string("'") + key + "' must be a list");
  return *it;
}

const Json& LevelBuilder::Section(const char* key) const {
  const auto it = s_.find(key);
  if (it == s_.end()) return kNoObject;
  if (!it->is_object()) throw ScriptError(std::string("'") + key + "' must be an object");
  return *it;
}

// Collects written turns and run beats in two sets, merges them in rising order without
// duplicates, then filters the run beats in one pass. A run {from 4, to 8, every 1} offers 4, 5, 6
// and 7. The result is strictly rising, which later code relies on when it takes the last entry as
// the last turn.
std::vector<double> LevelBuilder::ExpandTurns(const Json& plan) {
  // Numbers are beats; {"time": s} is a turn at that song time; {"from", "to", "every"} is a run
  // of beats (to excluded). Beats of a run that fall within "clearBeats" of a checkpoint, in a
  // jump or closer than "minTurnBeats" to the previous turn are left out; a turn written out
  // is kept as it is, and the checks below refuse it if it cannot be played.
  if (!plan.is_array()) throw ScriptError("'turns' must be a list");
  std::set<double> explicitBeats, runs;
  for (const auto& item : plan) {
    if (item.is_object() && item.contains("time")) {
      explicitBeats.insert(clock_.BeatAt(AsNumber(item["time"], "time")));
    } else if (item.is_object()) {
      const double to = AsNumber(Need(item, "to"), "to"),
                   every = AsNumber(Need(item, "every"), "every");
      if (!(every > 0)) throw ScriptError("a run of turns needs 'every' above 0");
      double b = AsNumber(Need(item, "from"), "from");
      // Bounds the count before the loop starts, since a tiny step over a long run would hardly
      // end.
      if ((to - b) / every > 100000) throw ScriptError("a run of turns has over 100000 beats");
      // The slack keeps `to` itself out when the sums fall just short: ten steps of 0.1 from 0
      // reach 0.9999999999999999, which would otherwise count as a beat before 1.
      while (b < to - 1e-9) {
        // Rounding lets the set see equal beats as equal: 0.1 + 0.1 + 0.1 is 0.30000000000000004
        // and is stored as 0.3, so overlapping runs do not leave two turns a hair apart.
        runs.insert(Round(b, 4));
        b += every;
      }
    } else {
      explicitBeats.insert(AsNumber(item, "turns"));
    }
  }
  const double clear = Number(s_, "clearBeats", 1.0);
  const double minTurn = Number(s_, "minTurnBeats", 1.0);
  std::set<double> all = explicitBeats;
  all.insert(runs.begin(), runs.end());
  std::vector<double> keep;
  for (const double b : all) {
    // A beat that is both written out and part of a run counts as written out and skips the
    // filters.
    if (!explicitBeats.count(b)) {
      const double t = BeatTime(b);
      bool skip = false;
      // clearBeats is turned into seconds by the length of the beat at hand. With 1 beat of 0.5 s,
      // a checkpoint at 10000 ms drops run beats later than 9.5 s and earlier than 10.5 s.
      for (const auto& ms : Need(s_, "checkpoints"))
        if (std::fabs(t - AsNumber(ms, "checkpoints") / 1000.0) < clear * clock_.BeatLength(b))
          skip = true;
      if (skip) continue;
      for (const auto& j : List("jumps")) {
        const double w = When(j), power = AsNumber(Need(j, "power"), "power");
        // 2 * power / 9.81 is the time in the air. Power 9.81 flies for 2 s, so a jump at 10 s
        // drops run beats between 9.5 s and 12.6 s.
        if (w - 0.5 < t && t < w + 2 * power / 9.81 + 0.6) skip = true;
      }
      if (skip) continue;
      // Measured from the last turn that was kept, not the last one offered: with a minimum of 1,
      // a run at 0, 0.5 and 1 keeps 0 and 1.
      if (!keep.empty() && b - keep.back() < minTurn - 1e-9) continue;
      // The pass only moves forward, so a run beat has to give way here to a written turn that
      // follows it closely. With a minimum of 1, a written 4.5 removes the run beat 4.
      for (const double e : explicitBeats)
        if (0 < e - b && e - b < minTurn - 1e-9) skip = true;
      if (skip) continue;
    }
    keep.push_back(b);
  }
  return keep;
}

// "time" is song seconds and wins when an item has both keys; "beat" goes through the beat clock.
// An item with neither is refused by Need.
double LevelBuilder::When(const Json& item) const {
  if (item.is_object() && item.contains("time")) return AsNumber(item["time"], "time");
  return BeatTime(AsNumber(Need(item, "beat"), "beat"));
}

// `along` goes straight on in the heading at t and does not follow the path round a corner;
// `lateral` goes to the right of that heading. At heading +Z a lateral of 2 adds 2 to x, at +X it
// takes 2 from z.
LevelBuilder::Placed LevelBuilder::Place(double t, double lateral, double along, double y) const {
  const PathPoint p = path_->AtTime(t);
  const Heading d = kHeadings[p.heading];
  // Right of +Z is +X; right of +X is -Z.
  const double rx = d.dz, rz = -d.dx;
  return {p.x + d.dx * along + rx * lateral, y, p.z + d.dz * along + rz * lateral, p.heading};
}

Rgba LevelBuilder::ThemeColour(const char* key, const Json& fallback) const {
  return Colours::FromScript(Get(theme_, key, fallback));
}

std::vector<double> LevelBuilder::TurnTimes() const {
  std::vector<double> out;
  for (const double b : turnBeats_) out.push_back(BeatTime(b));
  return out;
}

// --- build ------------------------------------------------------------------------------

Json LevelBuilder::Build() {
  // Runs before any node is made, and lists the turns in the report, where CheckLookAhead later
  // adds to the same entries.
  CheckScript();
  // Comes before the checkpoints and pickups because it fills gaps_, which both test against.
  BuildFloor();
  BuildKillVolume();
  BuildTurnMarkers();
  BuildChart();
  BuildCheckpoints();
  BuildPickups();
  BuildEnd();
  BuildLine();
  BuildCamera();
  BuildAtmosphere();
  // Triggers, props and scenery draw from the same random sequence in this order. Moving a step,
  // or adding a draw to an early one, changes what the later ones place for the same seed.
  for (const auto& item : List("lenses")) BuildLens(item);
  for (const auto& item : List("triggers")) BuildTrigger(item);
  for (const auto& jump : List("jumps")) {
    // The pad where the jump begins; the floor gap after it is left out by BuildFloor.
    Json pad = Json::object();
    pad["kind"] = "JumpTrigger";
    pad["power"] = Need(jump, "power");
    pad["time"] = When(jump);
    if (jump.contains("color")) pad["color"] = jump["color"];
    BuildProp(pad);
  }
  for (const auto& item : List("props")) BuildProp(item);
  BuildScenery();
  if (levelId_ == 0) BuildGuide();
  if (s_.contains("train")) BuildTrain(s_["train"]);
  // Has to follow BuildEnd and BuildTrain: it reads the goal's node and the train's keys.
  CheckClearance();
  // What the player sees: the track against every sky, jump pads and line colours that stand
  // out, orbits that end.
  SightModel::CheckContrast(s_);
  SightModel::CheckPads(s_);
  SightModel::CheckLineColours(s_);
  const auto contrast = SightModel::CheckLineAgainstSkies(s_);
  double least = 1e300;
  for (const auto& c : contrast) least = std::min(least, c.difference);
  report_["lineAgainstSkies"] = least;
  const WhenFn when = [this](const Json& i) { return When(i); };
  SightModel::CheckOrbits(List("lenses"), when);
  CheckLookAhead();
  return scene_.ToJson();
}

void LevelBuilder::CheckLookAhead() {
  // Before every turn the player sees the track coming: at least kMinLookAhead seconds of it
  // on screen and nearer than halfway into the fog, from every view the camera can be in then
  // (the running level's TurnSight judges the same from its real camera).
  const Json& cam = Section("camera");
  const Json& lenses = List("lenses");
  const WhenFn when = [this](const Json& i) { return When(i); };
  const CameraSeat seat(cam, lenses, when);
  // These fallbacks are the ones BuildCamera writes into the scene. They have to change together,
  // or the check would judge a camera the level does not have.
  const double follow = Number(cam, "followSpeed", 2.5);
  const double fov = Number(cam, "fov", 50);
  // The rig trails the head as the running level steps it.
  std::vector<std::pair<double, double>> rig;
  double rx = 0.0, rz = 0.0;
  const double end = turnFrames_.empty() ? 0.0 : turnFrames_.back() * kDt;
  for (long frame = 0; double(frame) * kDt <= end; ++frame) {
    const PathPoint p = path_->At(double(frame));
    // The share of the remaining distance covered in one frame: with k = 0.05, a rig 10 units
    // behind moves 0.5. The cap at 1 keeps a very high follow speed from overshooting the head.
    const double k = std::min(1.0, follow * kDt);
    rx = rx + (p.x - rx) * k;
    rz = rz + (p.z - rz) * k;
    rig.push_back({rx, rz});
  }
  std::vector<double> shortest;
  for (std::size_t i = 0; i < turnFrames_.size(); ++i) {
    const double f = turnFrames_[i];
    // Each turn is judged at one moment, kLookAheadBefore seconds ahead of it. A turn so early
    // that this moment is not after the song's start is passed over and gets no "lookAhead" entry.
    const double t = f * kDt - SightModel::kLookAheadBefore;
    if (t <= 0) continue;
    // The rig has one entry per frame from frame 0, so the nearest frame number is the index, held
    // to the last entry.
    const std::size_t at = std::min(rig.size() - 1, static_cast<std::size_t>(RoundEven(t / kDt)));
    const auto [cx, cz] = rig[at];
    const double half = SightModel::FogHalfAt(s_, lenses, when, t);
    double worst = 1e300;
    for (const SeatView& v : seat.At(t, true)) {
      // The camera sits behind the rig against its view. At pitch 45, yaw 45 and distance 22 that
      // is 11 units back in x and in z, and 0.5 + 15.56 = 16.06 high. The view that shows the
      // least decides.
      const Vec3 c = {cx - v.forward[0] * v.distance, 0.5 - v.forward[1] * v.distance,
                      cz - v.forward[2] * v.distance};
      worst = std::min(worst, SightModel::LookAhead(*path_, c, v.forward, half, fov, t));
    }
    // Index i fits because CheckScript pushed one entry per turn in the same order. It is written
    // before the refusal below, so the report holds the value that failed too.
    report_["turns"][i]["lookAhead"] = Round(worst, 2);
    shortest.push_back(worst);
    if (worst < SightModel::kMinLookAhead)
      throw ScriptError(
          "the turn at " + Fixed(f * kDt, 2) + " s shows " + Fixed(worst, 2) +
              " s of the track coming; at least " + Short(SightModel::kMinLookAhead) +
              " s needed (a nearer fog, a far or low camera, or an orbit looking across "
              "the track)",
          Subject::Turn, f * kDt);
  }
  if (!shortest.empty()) {
    std::sort(shortest.begin(), shortest.end());
    Json la = Json::object();
    la["shortest"] = Round(shortest[0], 2);
    // The list is sorted above. For an even count this takes the upper of the two middle values:
    // of four, the third.
    la["median"] = Round(shortest[shortest.size() / 2], 2);
    report_["lookAhead"] = la;
  }
}

// --- clearance --------------------------------------------------------------------------

std::vector<std::array<double, 4>> LevelBuilder::PathSegments(double endT) const {
  // One {x0, z0, x1, z1} per straight, from its corner to the next, with the last one cut at endT.
  // The corners rise in time, so the loop can stop at the first straight that would begin at or
  // after the end.
  std::vector<std::array<double, 4>> segs;
  const auto& corners = path_->corners();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Corner& c = corners[i];
    double f1 = i + 1 < corners.size() ? corners[i + 1].frame : endT / kDt;
    f1 = std::min(f1, endT / kDt);
    if (f1 <= c.frame) break;
    // Asks a hair before the next corner, so the path still answers for this straight and not for
    // the one after it.
    const PathPoint p = path_->At(f1 - 1e-6);
    segs.push_back({c.x, c.z, p.x, p.z});
  }
  return segs;
}

namespace {

// Compares the box with the segment's bounding rectangle grown by halfWidth. The straights run
// along x or z, so that rectangle is the track itself. Edges that merely touch do not count as a
// hit.
bool BoxHitsSegment(double cx, double cz, double hx, double hz, const std::array<double, 4>& seg,
                    double halfWidth) {
  const double ax0 = std::min(seg[0], seg[2]) - halfWidth,
               ax1 = std::max(seg[0], seg[2]) + halfWidth;
  const double az0 = std::min(seg[1], seg[3]) - halfWidth,
               az1 = std::max(seg[1], seg[3]) + halfWidth;
  return cx + hx > ax0 && cx - hx < ax1 && cz + hz > az0 && cz - hz < az1;
}

}  // namespace

void LevelBuilder::CheckClearance() {
  // Moving props never cross the floor the line runs on or stand in the goal.
  if (!train_) return;
  // Reaches one second past the goal, as far as BuildFloor lays the floor.
  const double endT = BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat")) + 1.0;
  const auto segs = PathSegments(endT);
  double xg = 0, zg = 0;
  for (const SceneNode* c : endRoot_->children)
    if (c->name == "Destination") {
      xg = Round((*c->position)[0], 5);
      zg = Round((*c->position)[2], 5);
    }
  const TrainRun& run = *train_;
  // Footprints of the cars at time t as {centre x, centre z, half x, half z}, found by
  // interpolating the rail keys linearly and turning each car's offset by the train's yaw.
  const auto at = [&run](double t) {
    const auto& keys = run.keys;
    std::size_t i0 = 0, i1 = 0;
    bool broke = false;
    // Looks for the first key at or after t, with i0 left on the one before it. Past the last key
    // both indices end on that key, so the train stands still there.
    for (std::size_t k = 1; k < keys.size(); ++k) {
      if (keys[k][0] >= t) {
        i1 = k;
        broke = true;
        break;
      }
      i0 = k;
    }
    if (!broke) i1 = i0;
    const auto& k0 = keys[i0];
    const auto& k1 = keys[i1];
    // Two keys at the same time would divide by zero; the earlier one is used then.
    const double f =
        k1[0] <= k0[0] ? 0 : std::min(1.0, std::max(0.0, (t - k0[0]) / (k1[0] - k0[0])));
    const double rx = k0[1] + (k1[1] - k0[1]) * f, rz = k0[3] + (k1[3] - k0[3]) * f;
    const double yaw = run.yaw * (M_PI / 180.0);
    std::vector<std::array<double, 4>> boxes;
    for (const auto& [pos, sc] : run.cars) {
      const double lx = pos[0], lz = pos[2];
      // Turns the offset about the vertical. At yaw 90 a car at local z -2.6 lands 2.6 behind the
      // first one in x, so the row trails along the direction of travel.
      const double wx = rx + lx * std::cos(yaw) + lz * std::sin(yaw);
      const double wz = rz - lx * std::sin(yaw) + lz * std::cos(yaw);
      // The footprint of a turned car: its bounding square.
      const double r = yaw != 0 ? std::hypot(sc[0], sc[2]) / 2 : 0;
      // For a 1.6 by 2.3 car the half diagonal is 1.40 in both directions, which covers the car at
      // any yaw. An unturned car uses its own half sizes.
      boxes.push_back({wx, wz, r != 0 ? r : sc[0] / 2, r != 0 ? r : sc[2] / 2});
    }
    return boxes;
  };
  double last = 0;
  for (const auto& k : run.keys) last = std::max(last, k[0]);
  // Samples the run every 0.05 s up to the last key; the small slack keeps that end in despite the
  // rounding of the repeated sums.
  for (double t = 0.0; t <= last + 1e-9; t += 0.05) {
    for (const auto& [cx, cz, hx, hz] : at(t)) {
      for (const auto& seg : segs)
        if (BoxHitsSegment(cx, cz, hx, hz, seg, halfWidth_ + kClearance))
          throw ScriptError("train1 runs over the line's path at " + Fixed(t, 2) + " s (" +
                            Fixed(cx, 1) + ", " + Fixed(cz, 1) + ")");
      // The 3 units cover the arch, whose pillars stand 2.2 from its centre and are 0.6 thick.
      if (std::fabs(cx - xg) < hx + 3 && std::fabs(cz - zg) < hz + 3)
        throw ScriptError("train1 stands in the goal arch at " + Fixed(t, 2) + " s (" +
                          Fixed(cx, 1) + ", " + Fixed(cz, 1) + ")");
    }
  }
}

void LevelBuilder::CheckPlateOffCorners(double t, double length) {
  // A colour plate lies on one straight, clear of its corner plates: over a corner it hangs
  // past the floor's end (the track seems to go on) or makes the corner look longer.
  const double tEnd = t + length / path_->velocity();
  const double margin = halfWidth_ / path_->velocity();  // a corner plate's half length, in s
  // Starts at 1 because corner 0 is the path's start and not a turn. A plate from t to tEnd is
  // refused when a corner lies inside that span grown by the margin at both ends.
  for (std::size_t i = 1; i < path_->corners().size(); ++i) {
    const double tc = path_->corners()[i].frame * kDt;
    if (t - margin < tc && tc < tEnd + margin)
      throw ScriptError("the colour plate at " + Fixed(t, 2) + " s (" + G(length) +
                            " units) meets the corner at " + Fixed(tc, 2) +
                            " s: it must lie on one straight, clear of the corner plates",
                        Subject::Prop, t);
  }
}

void LevelBuilder::CheckPalette() {
  // The line, the walls and the turn plates in colours a player tells apart.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"line", s_.contains("lineColor") ? Colours::HexOf(s_["lineColor"], "line") : "#FFB031"},
      {"wall", theme_.contains("wall") ? Colours::HexOf(theme_["wall"], "wall") : "#C0504D"},
      {"corner",
       theme_.contains("corner") ? Colours::HexOf(theme_["corner"], "corner") : "#4DB6AC"}};
  // Compares each pair once: line with wall, line with corner, wall with corner. Written colours
  // must be hex text, because the difference is taken on that.
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const double d = Colours::DeltaE(parts[i].second, parts[j].second);
      if (d < kMinColourDifference)
        throw ScriptError("the " + parts[i].first + " colour " + parts[i].second + " and the " +
                          parts[j].first + " colour " + parts[j].second +
                          " are too alike (difference " + Fixed(d, 0) + ", at least " +
                          Short(kMinColourDifference) + " needed)");
    }
}

double LevelBuilder::TurnWindow() const {
  // Seconds a tap may come early or late at a corner with the line still on the track: an
  // early turn runs beside the new straight, a late one past the corner over the run-off.
  return std::min(halfWidth_, runOff_) / path_->velocity();
}

// The constructor derives both widths from the velocity, so the window comes out as kTurnWindowS
// at any speed. The check starts to refuse levels once either width is set in some other way.
void LevelBuilder::CheckWindow() {
  const double ms = TurnWindow() * 1000;
  report_["windowMs"] = Round(ms, 1);
  if (std::fabs(ms - kTurnWindowS * 1000) > 0.5)
    throw ScriptError("speed " + speed_.dump() + " gives a timing window of +-" + Fixed(ms, 0) +
                      " ms at the corners; every level has +-" + Fixed(kTurnWindowS * 1000, 0) +
                      " ms");
}

void LevelBuilder::CheckScript() {
  CheckPalette();
  CheckWindow();
  const double endT = BeatTime(AsNumber(Need(s_, "endBeat"), "endBeat"));
  // The turns rise in time, so testing the last one covers them all.
  if (!turnFrames_.empty() && turnFrames_.back() * kDt >= endT - 0.5)
    throw ScriptError("the last turn must come at least 0.5 s before the end trigger",
                      Subject::Turn, turnFrames_.back() * kDt);
  for (std::size_t i = 0; i < turnBeats_.size(); ++i) {
    Json t = Json::object();
    t["beat"] = turnBeats_[i];
    t["seconds"] = Round(BeatTime(turnBeats_[i]), 4);
    t["frame"] = Round(turnFrames_[i], 3);
    report_["turns"].push_back(t);
  }
  for (const auto& jump : List("jumps")) {
    const double t0 = When(jump);
    // Time until the line is back at its take-off height. Power 4.905 flies for 1 s, so a jump at
    // 20 s refuses turns between 19.7 s and 21.5 s. Unlike ExpandTurns, which leaves out run beats
    // quietly, this also catches the turns written out.
    const double flight = 2 * AsNumber(Need(jump, "power"), "power") / 9.81;
    for (const double f : turnFrames_)
      if (t0 - 0.3 < f * kDt && f * kDt < t0 + flight + 0.5)
        throw ScriptError("a turn at " + Fixed(f * kDt, 2) + " s falls in the jump at " +
                              Fixed(t0, 2) + " s: the line would be in the air",
                          Subject::Turn, f * kDt);
  }
}

// --- floor ------------------------------------------------------------------------------

void LevelBuilder::BuildFloor() {
  // One long solid box per straight (and per piece between jump gaps); coloured tiles, one per
  // beat, on top for the eye.
  const Rgba tileA = ThemeColour("tileA", "#E9E4D8");
  const Rgba tileB = ThemeColour("tileB", "#D8D0BE");
  const Rgba cornerC = ThemeColour("corner", "#FFB031");
  // The floor ends one second past the goal, on a whole frame, and that end closes the last
  // straight as if it were a corner.
  const double endFrame =
      RoundEven((BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat")) + 1.0) / kDt);
  const auto& corners = path_->corners();
  std::vector<double> frames;
  for (const Corner& c : corners) frames.push_back(c.frame);
  frames.push_back(endFrame);
  std::vector<std::pair<double, double>> gaps;
  for (const auto& jump : List("jumps")) {
    const double t0 = When(jump);
    const double power = AsNumber(Need(jump, "power"), "power");
    // By default the hole opens 0.25 s after take-off and closes 0.25 s before landing: power
    // 4.905 at 20 s gives 20.25 to 20.75.
    const double g0 = t0 + Number(jump, "gapStart", 0.25);
    const double g1 = t0 + Number(jump, "gapEnd", 2 * power / 9.81 - 0.25);
    // Kept twice: in frames for cutting the straights below, and in seconds in gaps_ for the
    // checkpoint and pickup checks.
    gaps.push_back({g0 / kDt, g1 / kDt});
    gaps_.push_back({g0, g1});
  }
  SceneNode* floor = scene_.Root(scene_.Obj("Floor", {.position = P3(0, 0, 0), .isStatic = true}));
  SceneNode* tiles =
      scene_.Obj("Tiles", {.position = P3(0, 0, 0), .isStatic = true, .parent = floor});
  int segIndex = 0;
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    const double f0 = frames[i], f1 = frames[i + 1];
    const int h = corners[i].heading;
    std::vector<std::pair<double, double>> pieces = {{f0, f1}};
    // Each gap cuts the pieces left by the ones before it. A straight of frames 0 to 100 with a
    // gap from 40 to 60 becomes 0 to 40 and 60 to 100; a gap that covers a whole piece removes it,
    // and one that spans a corner shortens both straights.
    for (const auto& [g0, g1] : gaps) {
      std::vector<std::pair<double, double>> next;
      for (const auto& [a, b] : pieces) {
        if (g1 <= a || g0 >= b) {
          next.push_back({a, b});
        } else {
          if (g0 > a) next.push_back({a, g0});
          if (g1 < b) next.push_back({g1, b});
        }
      }
      pieces = next;
    }
    for (const auto& [a, b] : pieces) {
      const PathPoint pa = path_->At(a), pb = path_->At(b);
      // Only the ends of the straight get the run-off; an edge at a jump stays flush, so the hole
      // keeps its length. The exact comparison works because a and b are copies of f0 and f1
      // unless a gap replaced them.
      const double startExt = a == f0 ? runOff_ : 0.0;
      const double endExt = b == f1 ? runOff_ : 0.0;
      FloorBox(floor, "Segment" + std::to_string(segIndex), pa.x, pa.z, pb.x, pb.z, h, startExt,
               endExt);
      ++segIndex;
    }
    // Tiles: one per beat, two tones, so the beat shows on the ground.
    const double beat0 = clock_.BeatAt(f0 * kDt);
    // The beat already under way when the straight begins, so its tile starts before f0 and is
    // clipped below. A beat that spans a corner therefore gets a tile on each side of it.
    long k = Floor(beat0);
    while (true) {
      const double ta = std::max(f0, clock_.TileStart(double(k)) / kDt);
      const double tb = std::min(f1, clock_.TileStart(double(k + 1)) / kDt);
      if (ta >= f1) break;
      bool inGap = false;
      // A tile is kept or dropped whole by where its middle lies; only the solid boxes are cut
      // exactly at the gap.
      for (const auto& [g0, g1] : gaps)
        if (g0 < (ta + tb) / 2 && (ta + tb) / 2 < g1) inGap = true;
      // Slivers of half a frame or less, left where a corner falls almost on a beat, are not
      // drawn.
      if (tb - ta > 0.5 && !inGap) {
        const PathPoint pa = path_->At(ta), pb = path_->At(tb);
        // Shared materials take the colour of their first user: one per tone.
        const bool even = ((k % 2) + 2) % 2 == 0;
        Tile(tiles, pa.x, pa.z, pb.x, pb.z, h, even ? tileA : tileB, even ? "TileA" : "TileB");
      }
      ++k;
      if (k > 100000) break;
    }
  }
  // Corner plates, in the accent colour: the beat to turn on. They show the timing window: a
  // turn anywhere on the plate keeps the line on the track.
  const double plate = Round(2 * TurnWindow() * path_->velocity(), 4);
  // At -0.43 with a height of 0.9 the plate's top is at 0.02, just above the tiles' top at 0, so
  // the plate shows over them.
  for (std::size_t i = 1; i < corners.size(); ++i)
    scene_.Obj("Corner", {.position = P3(corners[i].x, -0.43, corners[i].z),
                          .scale = Arr3(plate, 0.9, plate),
                          .components = {Mesh("Cube", "Corner", Colours::ToJson(cornerC))},
                          .isStatic = true,
                          .parent = tiles});
  report_["floorPieces"] = segIndex;
}

// extA moves the start back and extB moves the end on, both along the heading: a straight from z 0
// to z 10 with 1 at each end becomes 12 long. One of the two differences is zero on a straight, so
// their sum is the length. The box is 1 high and centred at -0.5, which puts the running surface
// at y 0.
void LevelBuilder::FloorBox(SceneNode* parent, const std::string& name, double xa, double za,
                            double xb, double zb, int h, double extA, double extB) {
  const Heading d = kHeadings[h];
  xa -= d.dx * extA;
  za -= d.dz * extA;
  xb += d.dx * extB;
  zb += d.dz * extB;
  const double cx = (xa + xb) / 2, cz = (za + zb) / 2;
  const double length = std::fabs(xb - xa) + std::fabs(zb - za);
  const double w = 2 * halfWidth_;
  const Json size = h == 0 ? Arr3(w, 1.0, length) : Arr3(length, 1.0, w);
  scene_.Obj(name, {.position = P3(cx, -0.5, cz),
                    .components = {Box(size)},
                    .isStatic = true,
                    .parent = parent});
}

// Has a mesh and no collider: the line runs on the boxes from FloorBox. The 0.06 off the length
// leaves a thin seam between beats, and the tile is 0.1 narrower than the solid floor.
void LevelBuilder::Tile(SceneNode* parent, double xa, double za, double xb, double zb, int h,
                        const Rgba& c, const std::string& material) {
  const double cx = (xa + xb) / 2, cz = (za + zb) / 2;
  const double length = std::fabs(xb - xa) + std::fabs(zb - za) - 0.06;
  const double w = Round(2 * halfWidth_ - 0.1, 4);
  const Json scale = h == 0 ? Arr3(w, 0.9, length) : Arr3(length, 0.9, w);
  Json m = Mesh("Cube", material, Colours::ToJson(c));
  m["texture"] = texturePath_;
  scene_.Obj("Tile", {.position = P3(cx, -0.45, cz),
                      .scale = scale,
                      .components = {m},
                      .isStatic = true,
                      .parent = parent});
}

// Spans one box below the whole track. The path runs straight between corners, so the extremes of
// the corners and of the point one second past the goal bound all of it.
void LevelBuilder::BuildKillVolume() {
  std::vector<double> xs, zs;
  for (const Corner& c : path_->corners()) {
    xs.push_back(c.x);
    zs.push_back(c.z);
  }
  const PathPoint g = path_->AtTime(BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat")) + 1.0);
  xs.push_back(g.x);
  zs.push_back(g.z);
  const double x0 = *std::min_element(xs.begin(), xs.end()),
               x1 = *std::max_element(xs.begin(), xs.end());
  const double z0 = *std::min_element(zs.begin(), zs.end()),
               z1 = *std::max_element(zs.begin(), zs.end());
  // Added on each side: a track from x 0 to 100 gets a box 160 wide centred at 50.
  const double pad = 30;
  scene_.Root(
      scene_.Obj("KillVolume", {.position = P3((x0 + x1) / 2, kKillY, (z0 + z1) / 2),
                                .components = {Box(Arr3(x1 - x0 + 2 * pad, 2, z1 - z0 + 2 * pad))},
                                .tag = "Wall",
                                .isStatic = true}));
  // Walls past each corner: a missed turn strikes one as it falls.
  SceneNode* walls = scene_.Root(scene_.Obj("Walls", {.position = P3(0, 0, 0), .isStatic = true}));
  const Rgba wallC = ThemeColour("wall", "#C0504D");
  const auto& corners = path_->corners();
  for (std::size_t i = 1; i < corners.size(); ++i) {
    // There are two headings and each turn swaps them, so the one before the corner is 1 minus the
    // one after it. The wall stands 3 units on in that old direction, its broad side across the
    // way of a line that did not turn.
    const int old = 1 - corners[i].heading;
    const Heading d = kHeadings[old];
    const double wx = corners[i].x + d.dx * 3.0, wz = corners[i].z + d.dz * 3.0;
    const Json size = old == 0 ? Arr3(2.4, 3, 0.6) : Arr3(0.6, 3, 2.4);
    scene_.Obj("Wall", {.position = P3(wx, -0.5, wz),
                        .components = {Box(size), Mesh("Cube", "Wall", Colours::ToJson(wallC))},
                        .tag = "Wall",
                        .isStatic = true,
                        .parent = walls});
  }
}

void LevelBuilder::BuildTurnMarkers() {
  SceneNode* markers = scene_.Root(scene_.Obj("Tapers", {.position = P3(0, 0, 0)}));
  for (const double f : turnFrames_) {
    // The near face where the head's front is kTaperLead before the corner.
    const PathPoint p = path_->At(f - kTaperLead / kDt);
    const Heading d = kHeadings[p.heading];
    // Half of the marker's 0.4 thickness is 0.2, so its near face touches the head's front at this
    // moment.
    const double ahead = kHeadHalf + 0.2;  // the marker's centre beyond the head's centre
    const double cx = p.x + d.dx * ahead, cz = p.z + d.dz * ahead;
    const Json size = p.heading == 0 ? Arr3(3, 4, 0.4) : Arr3(0.4, 4, 3);
    // What is left from the marker's centre to the corner: the head's centre is kTaperLead *
    // velocity away, and the marker already stands `ahead` of it. With a lead of 2 units and 0.7
    // ahead, this is 1.3.
    const double turnAt = Round(kTaperLead * path_->velocity() - ahead, 5);
    Json trig = Json::object();
    trig["type"] = "TriggerScript";
    trig["turnAt"] = turnAt;
    // Never moved: static, so the physics reads it once (most of a level's triggers).
    scene_.Obj("taper", {.position = P3(cx, 1.5, cz),
                         .components = {Box(size, true), trig},
                         .isStatic = true,
                         .parent = markers});
  }
  // A null counts as absent. Otherwise both "on" and "off" must be given, as beats.
  if (s_.contains("autoMarkers") && !s_["autoMarkers"].is_null()) {
    const Json& autoMarkers = s_["autoMarkers"];
    // taper_Auto1 then taper_Auto2 after the last turn: a run that arrives in auto-play leaves
    // it switched off only once nothing is left to turn.
    const std::pair<const char*, const char*> names[] = {{"taper_Auto1", "on"},
                                                         {"taper_Auto2", "off"}};
    for (const auto& [name, key] : names) {
      const double t = BeatTime(AsNumber(Need(autoMarkers, key), key));
      const Placed a = Place(t);
      const Json size = a.h == 0 ? Arr3(3, 2, 0.4) : Arr3(0.4, 2, 3);
      scene_.Obj(name, {.position = P3(a.x, 0.5, a.z),
                        .components = {Box(size, true), Json{{"type", "TriggerScript"}}},
                        .isStatic = true,
                        .parent = markers});
    }
  }
}

void LevelBuilder::BuildChart() {
  // The turns as written, for the player bots: each turn's song time (the beat a player hears)
  // and the path's point there (the corner a player sees).
  Json corners = Json::array();
  // Skips the path's start, so corners[i] and times[i] describe the same turn. The height 0.5 is
  // that of the head's centre on the ground.
  for (std::size_t i = 1; i < path_->corners().size(); ++i) {
    const Corner& c = path_->corners()[i];
    corners.push_back(Arr3(Round(c.x, 5), 0.5, Round(c.z, 5)));
  }
  Json times = Json::array();
  for (const double b : turnBeats_) times.push_back(Round(BeatTime(b), 5));
  Json chart = Json::object();
  chart["type"] = "TurnChart";
  chart["times"] = times;
  chart["corners"] = corners;
  chart["windowMs"] = Round(TurnWindow() * 1000, 1);
  scene_.Root(
      scene_.Obj("TurnChart", {.position = P3(0, 0, 0), .components = {chart}, .isStatic = true}));
}

SceneNode* LevelBuilder::CheckpointBox(double t, const std::string& name, SceneNode* parent) {
  // The head's front reaches the face half a frame before the frame whose physics step sees it
  // at time t.
  const PathPoint p = path_->At(t / kDt - 0.5);
  const Heading d = kHeadings[p.heading];
  // 0.1 is half the box's thickness, so its near face is where the head's front arrives.
  const double cx = p.x + d.dx * (kHeadHalf + 0.1), cz = p.z + d.dz * (kHeadHalf + 0.1);
  const Json size = p.heading == 0 ? Arr3(3, 2, 0.2) : Arr3(0.2, 2, 3);
  return scene_.Obj(name, {.position = P3(cx, 0.5, cz),
                           .components = {Box(size, true)},
                           .isStatic = true,
                           .parent = parent});
}

void LevelBuilder::BuildCheckpoints() {
  SceneNode* cps = scene_.Root(scene_.Obj("Checkpoints", {.position = P3(0, 0, 0)}));
  const Rgba flagC = ThemeColour("flag", "#4FC3F7");
  const Json& list = Need(s_, "checkpoints");
  if (!list.is_array()) throw ScriptError("'checkpoints' must be a list of milliseconds");
  int n = 0;
  for (const auto& ms : list) {
    // Checkpoints are written in milliseconds, unlike the diamonds and crowns, which are beats.
    const double t = AsNumber(ms, "checkpoints") / 1000.0;
    const double gap = path_->NearestCornerSeconds(t);
    // Counts the nearest corner on either side. The refusal carries the checkpoint's time, so a
    // caller can take that one back.
    if (gap < 0.25)
      throw ScriptError("checkpoint " + std::to_string(n) + " at " + Repr(t) + " s is " +
                            Fixed(gap, 3) + " s from a turn",
                        Subject::Checkpoint, t);
    // Keeps 0.3 s clear at both ends of the hole: for one from 20.25 to 20.75, times between 19.95
    // and 21.05 are refused.
    for (const auto& [g0, g1] : gaps_)
      if (g0 - 0.3 < t && t < g1 + 0.3)
        throw ScriptError(
            "checkpoint " + std::to_string(n) + " at " + Repr(t) + " s is over a jump",
            Subject::Checkpoint, t);
    const int h = path_->AtTime(t).heading;
    // The name carries the heading of the track at the checkpoint, so several nodes share it; the
    // report's "index" tells them apart.
    const std::string name = h == 1 ? "Respawn1" : "Respawn0";
    SceneNode* cp = CheckpointBox(t, name, cps);
    // Two posts either side: the gate the line runs through.
    const Placed a = Place(t);
    const Heading d = kHeadings[h];
    // (d.dz, -d.dx) points to the right of the heading, so the two offsets put a post on each side
    // of the track.
    for (const double side : {-1.6, 1.6}) {
      const double px = a.x + d.dz * side, pz = a.z - d.dx * side;
      // Knee-high: a post beside the head never stands in front of it.
      scene_.Obj("CheckpointPost", {.position = P3(px, 0.7, pz),
                                    .scale = Arr3(0.25, 0.7, 0.25),
                                    .components = {Mesh("Cylinder", "", Colours::ToJson(flagC))},
                                    .isStatic = true,
                                    .parent = cps});
    }
    Json entry = Json::object();
    entry["index"] = n;
    entry["seconds"] = t;
    entry["name"] = name;
    // Read back from the node, so the report gives the position as the scene writes it.
    entry["position"] = SceneBuilder::NodeJson(*cp)["position"];
    entry["turnGap"] = Round(gap, 3);
    report_["checkpoints"].push_back(entry);
    ++n;
  }
}

// --- pickups ----------------------------------------------------------------------------

SceneNode* LevelBuilder::GemModel(const Rgba& c) {
  // A cut gem that reads at a glance: a pointed pavilion under a flat top and table, standing
  // on its point above the track.
  const Rgba light = {std::min(1.0, c[0] + 0.35), std::min(1.0, c[1] + 0.35),
                      std::min(1.0, c[2] + 0.35), 1};
  const Rgba deep = {c[0] * 0.7, c[1] * 0.7, c[2] * 0.7, 1};
  auto& S = scene_;
  // The half turn about X puts the cone's tip at the bottom.
  SceneNode* pavilion = S.Obj("Pavilion", {.position = P3(0, -0.05, 0),
                                           .scale = Arr3(0.8, 0.55, 0.8),
                                           .rotation = Arr3(180, 0, 0),
                                           .components = {Mesh("Cone", "", Colours::ToJson(c))}});
  SceneNode* girdle =
      S.Obj("Girdle", {.position = P3(0, 0.25, 0),
                       .scale = Arr3(0.82, 0.06, 0.82),
                       .components = {Mesh("Cylinder", "", Colours::ToJson(deep))}});
  SceneNode* top = S.Obj("Top", {.position = P3(0, 0.38, 0),
                                 .scale = Arr3(0.6, 0.12, 0.6),
                                 .components = {Mesh("Cylinder", "", Colours::ToJson(light))}});
  SceneNode* table =
      S.Obj("Table", {.position = P3(0, 0.45, 0),
                      .scale = Arr3(0.34, 0.03, 0.34),
                      .components = {Mesh("Cylinder", "", Json::array({1, 1, 1, 1}))}});
  return S.Obj("Model", {.position = P3(0, 0.5, 0),
                         .scale = Arr3(1.5, 1.5, 1.5),
                         .children = {pavilion, girdle, top, table}});
}

SceneNode* LevelBuilder::CrownModel(const Rgba& c) {
  // A king's crown: a band, five points each with a pearl, and a red jewel in front.
  auto& S = scene_;
  const Rgba deep = {c[0] * 0.78, c[1] * 0.78, c[2] * 0.78, 1};
  std::vector<SceneNode*> parts;
  parts.push_back(S.Obj("Band", {.position = P3(0, 0, 0),
                                 .scale = Arr3(0.9, 0.2, 0.9),
                                 .components = {Mesh("Cylinder", "", Colours::ToJson(deep))}}));
  parts.push_back(S.Obj("Rim", {.position = P3(0, -0.2, 0),
                                .scale = Arr3(1.0, 0.05, 1.0),
                                .components = {Mesh("Cylinder", "", Colours::ToJson(c))}}));
  for (int i = 0; i < 5; ++i) {
    // Five points 72 degrees apart. The first, at angle 0, has x 0 and z -0.4, the same side as
    // the jewel.
    const double a = (i * 72) * (M_PI / 180.0);
    const double px = 0.4 * std::sin(a), pz = -0.4 * std::cos(a);
    parts.push_back(S.Obj("Point" + std::to_string(i + 1),
                          {.position = P3(px, 0.42, pz),
                           .scale = Arr3(0.26, 0.45, 0.26),
                           .components = {Mesh("Cone", "", Colours::ToJson(c))}}));
    parts.push_back(S.Obj("Pearl" + std::to_string(i + 1),
                          {.position = P3(px, 0.68, pz),
                           .scale = Arr3(0.13, 0.13, 0.13),
                           .components = {Mesh("Sphere", "", Json::array({1, 0.97, 0.9, 1}))}}));
  }
  parts.push_back(
      S.Obj("Jewel", {.position = P3(0, 0, -0.46),
                      .scale = Arr3(0.2, 0.2, 0.1),
                      .components = {Mesh("Sphere", "", Json::array({0.9, 0.12, 0.2, 1}))}}));
  return S.Obj("Model",
               {.position = P3(0, 0.6, 0), .scale = Arr3(1.4, 1.4, 1.4), .children = parts});
}

// Builds the trigger box at the path point for t, with the visible model and a burst that starts
// inactive as its children. The burst takes the pickup's own colour.
void LevelBuilder::Pickup(const std::string& name, double t, bool crown, const Rgba& c,
                          SceneNode* parent) {
  const Placed a = Place(t);
  SceneNode* body = crown ? CrownModel(c) : GemModel(c);
  Json burst = Json::object();
  burst["type"] = "BurstEffect";
  burst["count"] = 48;
  burst["speed"] = 6;
  burst["upward"] = 0.35;
  burst["lifetime"] = 0.8;
  burst["size"] = 0.42;
  burst["color"] = Colours::ToJson(c);
  SceneNode* effect =
      scene_.Obj("Effect", {.position = P3(0, 0.5, 0), .components = {burst}, .active = false});
  SceneNode* p = scene_.Obj(name, {.position = P3(a.x, 0.5, a.z),
                                   .components = {Box(Arr3(1, 1, 1), true)},
                                   .children = {body, effect},
                                   .isStatic = true});
  // A crown hangs under a node of its own, such as Crown1Holder, while a diamond goes directly
  // under Pickups. The pickup was made without a parent, so Add below is what puts it into the
  // tree.
  if (crown) parent = scene_.Obj(name + "Holder", {.position = P3(0, 0, 0), .parent = parent});
  parent->Add(p);
}

// Diamonds and crowns are numbered from 1, each kind by itself, in the order the script lists
// them. Both lists must be present, though they may be empty.
void LevelBuilder::BuildPickups() {
  SceneNode* pk = scene_.Root(scene_.Obj("Pickups", {.position = P3(0, 0, 0)}));
  const Rgba diaC = ThemeColour("diamond", "#4DD0E1");
  const Rgba crownC = ThemeColour("crown", "#FFD54F");
  int i = 0;
  for (const auto& b : Need(s_, "diamonds")) {
    const double t = BeatTime(AsNumber(b, "diamonds"));
    CheckOnGround(t, "diamond");
    Pickup("Diamond" + std::to_string(++i), t, false, diaC, pk);
  }
  i = 0;
  for (const auto& b : Need(s_, "crowns")) {
    const double t = BeatTime(AsNumber(b, "crowns"));
    CheckOnGround(t, "crown");
    Pickup("Crown" + std::to_string(++i), t, true, crownC, pk);
  }
}

// A pickup over a jump, or within 0.6 s of the hole, is refused; one less than 0.12 s from a
// corner stays and adds a warning to the report. Needs gaps_, so the floor must be built first.
void LevelBuilder::CheckOnGround(double t, const std::string& what) {
  for (const auto& [g0, g1] : gaps_)
    if (g0 - 0.6 < t && t < g1 + 0.6)
      throw ScriptError(what + " at " + Fixed(t, 2) +
                        " s lies in a jump: it must be picked on the ground");
  if (path_->NearestCornerSeconds(t) < 0.12)
    report_["warnings"].push_back(what + " at " + Fixed(t, 2) + " s sits on a turn");
}

// --- end, line, camera, atmosphere --------------------------------------------------------

void LevelBuilder::BuildEnd() {
  const double tEnd = BeatTime(AsNumber(Need(s_, "endBeat"), "endBeat"));
  const double tGoal = BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat"));
  // Kept in endRoot_ because CheckClearance searches its children for "Destination"; renaming that
  // node would leave the check with a goal at the origin.
  SceneNode* end = endRoot_ = scene_.Root(scene_.Obj("End", {.position = P3(0, 0, 0)}));
  const Placed a = Place(tEnd);
  const Json size = a.h == 0 ? Arr3(3, 3, 0.5) : Arr3(0.5, 3, 3);
  scene_.Obj("Endding",
             {.position = P3(a.x, 0.5, a.z), .components = {Box(size, true)}, .parent = end});
  // The end marker a little later: straightens the line into its last heading.
  const Placed a2 = Place(tEnd + 0.3);
  Json endding = Json::object();
  endding["type"] = "Endding";
  endding["endAngle"] = kYaw[a.h];
  endding["stopMusic"] = false;
  scene_.Obj(
      "EndMarker",
      {.position = P3(a2.x, 0.5, a2.z), .components = {Box(size, true), endding}, .parent = end});
  // Half of the goal's thickness is 0.5, so the head's front meets its near face at tGoal.
  const Placed g = Place(tGoal, 0.0, kHeadHalf + 0.5);
  const Json gsize = g.h == 0 ? Arr3(3, 2, 1) : Arr3(1, 2, 3);
  const Rgba goalC = ThemeColour("goal", "#66BB6A");
  scene_.Obj("Destination", {.position = P3(g.x, 1.0, g.z),
                             .components = {Box(gsize), Mesh("Cube", "", Colours::ToJson(goalC))},
                             .tag = "Destination",
                             .isStatic = true,
                             .parent = end});
  // An arch over the goal.
  const Heading d = kHeadings[g.h];
  // The pillars' outer faces are 2.5 from the centre and reach up to y 5. The beam is 5.2 long and
  // starts at y 4.9, so it overlaps both of them.
  for (const double side : {-2.2, 2.2})
    scene_.Obj("GoalPillar",
               {.position = P3(g.x + d.dz * side, 2.5, g.z - d.dx * side),
                .scale = Arr3(0.6, 5, 0.6),
                .components = {Mesh("Cube", "", Colours::ToJson(Colours::Shade(goalC, 0.8)))},
                .isStatic = true,
                .parent = end});
  scene_.Obj("GoalBeam", {.position = P3(g.x, 5.2, g.z),
                          .scale = Arr3(g.h == 0 ? 5.2 : 0.6, 0.6, g.h == 0 ? 0.6 : 5.2),
                          .components = {Mesh("Cube", "", Colours::ToJson(goalC))},
                          .isStatic = true,
                          .parent = end});
  // An end trigger at 60 s needs its goal at 60.8 s or later. The end marker at 0.3 s after the
  // trigger lies inside that span.
  if (tGoal - tEnd < 0.8)
    throw ScriptError("the goal must be at least 0.8 s after the end trigger");
  for (const double f : turnFrames_)
    if (f * kDt > tEnd - 0.3)
      throw ScriptError("no turn may follow the end trigger", Subject::Turn, f * kDt);
}

void LevelBuilder::BuildLine() {
  const Rgba lineC = Colours::FromScript(Get(s_, "lineColor", "#FFB031"));
  SceneNode* templates = scene_.Root(scene_.Obj("Templates", {.position = P3(0, 0, 0)}));
  // Inactive and of zero length: a pattern that the controller below refers to by id, not a piece
  // of the visible tail.
  SceneNode* tail = scene_.Obj("Tail", {.position = P3(0, 0, 0),
                                        .scale = Arr3(0.9, 0.9, 0),
                                        .components = {Mesh("Cube", "LineTail")},
                                        .active = false,
                                        .parent = templates});
  SceneNode* tail2 = scene_.Obj("Tail2", {.position = P3(0, 0, 0),
                                          .scale = Arr3(0.9, 0.9, 0),
                                          .components = {Mesh("Cube", "LineTail2")},
                                          .active = false,
                                          .parent = templates});
  Json puffBurst = Json::object();
  puffBurst["type"] = "BurstEffect";
  puffBurst["count"] = 12;
  puffBurst["upward"] = 1;
  puffBurst["speed"] = 2;
  puffBurst["lifetime"] = 0.4;
  SceneNode* puff = scene_.Obj("Puff", {.position = P3(0, 0, 0), .components = {puffBurst}});
  SceneNode* land = scene_.Obj("LandEffect", {.position = P3(0, 0, 0),
                                              .rotation = Arr3(-90, 0, 0),
                                              .children = {puff},
                                              .active = false,
                                              .parent = templates});
  scene_.Root(scene_.Obj("rootTail", {.position = P3(0, 0, 0)}));
  Json rb = Json::object();
  rb["type"] = "Rigidbody";
  rb["isKinematic"] = true;
  rb["useGravity"] = true;
  Json lc = Json::object();
  lc["type"] = "LineController";
  // Nodes are linked by id, so the templates have to be made before the controller is written.
  lc["mainObjects.Tail"] = tail->id;
  lc["mainObjects.Tail2"] = tail2->id;
  lc["mainObjects.LandEffect"] = land->id;
  lc["mainObjects.TailTexture"] =
      Json::array({"Skin/texture/tail_Cat", "Skin/texture/tail_Panda", "Skin/texture/tail_Pika",
                   "Skin/texture/tail_Summer"});
  lc["mainObjects.Speed"] = speed_;
  lc["mainObjects.audioClip"] = "Audios/Music/" + Text(s_, "song", "");
  // A unit box centred at 0.5 rests on the floor's surface at y 0.
  SceneNode* line = scene_.Obj(
      "Line",
      {.position = P3(0, 0.5, 0),
       .components = {Box(Arr3(1, 1, 1)), rb, Mesh("Cube", "LineHead", Colours::ToJson(lineC)), lc},
       .tag = "Player"});
  scene_.Root(line);
}

// The fallbacks here (distance 22, angles 45 and 45, follow speed 2.5, field of view 50) are
// repeated in CameraSeat, Sight() and CheckLookAhead. Change them together, or the checks judge
// another camera than the one the level runs with.
void LevelBuilder::BuildCamera() {
  const Json& cam = Section("camera");
  const Rgba sky = ThemeColour("sky", "#9FD3E6");
  Json camera = Json::object();
  camera["type"] = "Camera";
  camera["fieldOfView"] = Get(cam, "fov", 50);
  camera["farClipPlane"] = 400;
  camera["backgroundColor"] = Colours::ToJson(sky);
  // The camera stands back along the rig's own Z, so turning the rig swings it round the point the
  // rig follows.
  SceneNode* cameraNode = scene_.Obj(
      "MainCamera",
      {.position = P3(0, 0, -Number(cam, "distance", 22)),
       .components = {camera, Json{{"type", "FogConfig"}}, Json{{"type", "FixMobileDepth"}}},
       .tag = "MainCamera"});
  SceneNode* around = scene_.Obj("Around", {.position = P3(0, 0, 0)});
  Json ctl = Json::object();
  ctl["type"] = "CameraController";
  ctl["Around"] = around->id;
  ctl["MainCamera"] = cameraNode->id;
  ctl["AddPosition"] = Get(cam, "add", Json::array({0, 0, 0}));
  ctl["Rotate"] = Get(cam, "rotate", Json::array({45, 45, 0}));
  ctl["FollowSpeed"] = Get(cam, "followSpeed", 2.5);
  ctl["DisSpeed"] = 1.2;
  ctl["DistanceFromObject"] = Get(cam, "distance", 22);
  SceneNode* rig =
      scene_.Obj("CameraRig", {.position = P3(0, 0, 0),
                               .rotation = Get(cam, "rotate", Json::array({45, 45, 0})),
                               .components = {ctl},
                               .children = {cameraNode, around}});
  scene_.Root(rig);
}

void LevelBuilder::BuildAtmosphere() {
  const Json& fog = Section("fog");
  const Rgba sky = ThemeColour("sky", "#9FD3E6");
  Json r = Json::object();
  r["type"] = "SceneRenderSettings";
  r["fog"] = true;
  r["fogStartDistance"] = Get(fog, "start", 35);
  r["fogEndDistance"] = Get(fog, "end", 110);
  // Without a colour of its own the fog takes the sky's, so the far track fades into the
  // background.
  r["fogColor"] = fog.contains("color") ? Colours::ToJson(Colours::FromScript(fog["color"]))
                                        : Colours::ToJson(sky);
  r["ambientColor"] = Colours::ToJson(ThemeColour("ambient", Json::array({0.58, 0.58, 0.62, 1})));
  r["lightColor"] = Colours::ToJson(ThemeColour("light", Json::array({0.5, 0.5, 0.48, 1})));
  scene_.Root(scene_.Obj("Atmosphere", {.position = P3(0, 0, 0), .components = {r}}));
}

// --- lenses -----------------------------------------------------------------------------

void LevelBuilder::BuildLens(const Json& item) {
  // Made with the first lens, so a level without lenses has no such node; the trigger and prop
  // roots work the same way.
  if (!lensRoot_) lensRoot_ = scene_.Root(scene_.Obj("Lenses", {.position = P3(0, 0, 0)}));
  const double t = When(item);
  const Placed a = Place(t);
  const std::string kind = Need(item, "type").get<std::string>();
  Json comp = Json::object();
  comp["type"] = kind;
  if (kind == "BaseLens")
    // A lens's own default follow speed (1.2) leaves the rig far behind a fast line: keep the
    // level's unless the script says otherwise.
    comp["FollowSpeed"] = Get(Section("camera"), "followSpeed", 2.5);
  // Copies the other keys as they are onto the component. It runs after the default above, so a
  // FollowSpeed in the script replaces it. A newColor is the exception: it is written out as four
  // numbers, whatever form the script uses.
  for (auto it = item.begin(); it != item.end(); ++it) {
    if (it.key() == "type" || it.key() == "beat" || it.key() == "time") continue;
    comp[it.key()] =
        it.key() == "newColor" ? Colours::ToJson(Colours::FromScript(it.value())) : it.value();
  }
  // Low and thin: only the line (not the demonstration line above it) passes through.
  const Json box = Box(a.h == 0 ? Arr3(3, 1.5, 0.4) : Arr3(0.4, 1.5, 3), true);
  scene_.Obj(kind, {.position = P3(a.x, 0.5, a.z),
                    .components = {box, comp},
                    .isStatic = true,
                    .parent = lensRoot_});
}

// --- trigger animations -----------------------------------------------------------------

void LevelBuilder::BuildTrigger(const Json& item) {
  if (!trigRoot_) trigRoot_ = scene_.Root(scene_.Obj("TrackAnimations", {.position = P3(0, 0, 0)}));
  auto& S = scene_;
  const double t = When(item);
  const std::string kind = Need(item, "kind").get<std::string>();
  const double side = Number(item, "side", 1);  // +1 right of the path, -1 left
  const double dist = Number(item, "distance", 4.5);
  const Placed a = Place(t);
  const double x = a.x, z = a.z;
  const Heading d = kHeadings[a.h];
  const double rx = d.dz * side, rz = -d.dx * side;
  const Rgba c = Colours::FromScript(Get(item, "color", Get(theme_, "accent", "#7E57C2")));
  const Json cj = Colours::ToJson(c);
  const Json trigSize = a.h == 0 ? Arr3(3, 1.2, 0.6) : Arr3(0.6, 1.2, 3);
  // The trigger volume sits on the path; the pieces it moves stand beside it. A trigger object
  // that moves itself keeps its volume on the path through the collider centre. Pieces lie
  // ahead of the volume, so the line sees them move as it comes.
  const double ahead = Number(item, "ahead", 6.0);
  // At heading +Z with the defaults the first piece stands 4.5 to the right of the volume and 6
  // beyond it; side -1 mirrors it to the left.
  const double px = x + d.dx * ahead + rx * dist, pz = z + d.dz * ahead + rz * dist;
  const int n = static_cast<int>(Whole(item, "count", 6, 0, kMaxPieces));
  Json comp = Json::object();
  comp["type"] = "TriggerScript";
  for (const char* k : {"Duration", "Dis", "isColliderDestroy"})
    if (item.contains(k)) comp[k] = item[k];
  const std::string name = Text(item, "name", kind);
  if (kind == "pillarTrigger" || kind == "DropTrigger" || kind == "hillside" || kind == "whau") {
    // The object itself moves: its own collider is offset back onto the path.
    const double startY = kind == "pillarTrigger" ? -4.0 : kind == "DropTrigger" ? 3.0 : -2.0;
    // Together with the start height this sets where the piece waits: the pillar's block spans
    // -4.5 to -0.5, wholly under the track's surface.
    const double height = kind == "pillarTrigger" ? 4.0 : kind == "DropTrigger" ? 1.0 : 2.0;
    Json collider = Json::object();
    collider["type"] = "BoxCollider";
    collider["isTrigger"] = true;
    // The centre is local to an object at (px, startY, pz), so the subtraction brings the volume
    // back to (x, 0.5, z). For a pillar the local height is 4.5, and -4 + 4.5 = 0.5.
    collider["center"] = Arr3(x - px, 0.5 - startY, z - pz);
    collider["size"] = trigSize;
    SceneNode* piece = S.Obj("Piece", {.position = P3(0, height / 2 - 0.5, 0),
                                       .scale = Arr3(1.4, height, 1.4),
                                       .components = {Mesh("Cube", "", cj)}});
    S.Obj(name, {.position = P3(px, startY, pz),
                 .components = {collider, comp},
                 .children = {piece},
                 .isStatic = false,
                 .parent = trigRoot_});
    return;
  }
  // The volume stays where it is; only its pieces (children) move.
  SceneNode* trig = S.Obj(name, {.position = P3(x, 0.5, z),
                                 .components = {Box(trigSize, true), comp},
                                 .isStatic = true,
                                 .parent = trigRoot_});
  const double alongStep = Number(item, "spacing", 1.6);
  struct Kid {
    int i;
    double cx, cz;
  };
  std::vector<Kid> kids;
  // Offsets are relative to the volume, since the pieces become its children. At heading +Z with
  // the defaults, piece 2 is at x 4.5 and z 6 + 2 * 1.6 = 9.2.
  for (int i = 0; i < n; ++i)
    kids.push_back({i, px - x + d.dx * i * alongStep, pz - z + d.dz * i * alongStep});
  if (kind == "cubeGroup") {
    for (const Kid& k : kids)
      S.Obj(
          "cube" + std::to_string(k.i),
          {.position = P3(k.cx, -2.5, k.cz), .components = {Mesh("Cube", "", cj)}, .parent = trig});
  } else if (kind == "cubeGroup2") {
    for (const Kid& k : kids) {
      // Odd children slide +8 in local Z, even -8: start them 8 the other way.
      const double off = k.i % 2 ? -8 : 8;
      S.Obj("cube" + std::to_string(k.i), {.position = P3(k.cx, -0.2, k.cz + off),
                                           .components = {Mesh("Cube", "", cj)},
                                           .parent = trig});
    }
  } else if (kind == "scaleGroup") {
    for (const Kid& k : kids)
      S.Obj("grow" + std::to_string(k.i), {.position = P3(k.cx, 1.0, k.cz),
                                           .scale = Arr3(1, 2.5, 1),
                                           .components = {Mesh("Cylinder", "", cj)},
                                           .parent = trig});
  } else if (kind == "DropGroup") {
    // Children rise to local Y 1 (and on reset to their own scale Y).
    for (const Kid& k : kids)
      S.Obj("drop" + std::to_string(k.i), {.position = P3(k.cx, -3.0, k.cz),
                                           .scale = Arr3(1, 1, 1),
                                           .components = {Mesh("Cube", "", cj)},
                                           .parent = trig});
  } else if (kind == "bridge") {
    // A row of slabs beside the path lowered into place.
    for (const Kid& k : kids) {
      // Lowered by half its height inside the holder, so the slab's top is level with the holder's
      // origin.
      SceneNode* slab = S.Obj("Slab", {.position = P3(0, -0.45, 0),
                                       .scale = Arr3(1.5, 0.9, 1.5),
                                       .components = {Mesh("Cube", "", cj)}});
      // The holders start at staggered heights, set just below: 4.0, 4.5, 5.0 and so on.
      SceneNode* holder =
          S.Obj("slab" + std::to_string(k.i),
                {.position = P3(k.cx, 0, k.cz), .children = {slab}, .parent = trig});
      (*holder->position)[1] = 4.0 + k.i * 0.5;
    }
  } else if (kind.find("_zero") != std::string::npos) {
    for (const Kid& k : kids) {
      // Drawn into locals one at a time because C++ does not fix the order in which function
      // arguments are evaluated, and the same seed has to scatter the pieces the same way
      // everywhere.
      const double p0 = rng_.Uniform(-3, 3);
      const double p1 = rng_.Uniform(2, 6);
      const double p2 = rng_.Uniform(-3, 3);
      const double r0 = rng_.Uniform(-90, 90);
      const double r1 = rng_.Uniform(-90, 90);
      // The block carries its place beside the path as its own offset, while the piece around it
      // carries the random shift and tilt. With the piece's position and rotation at zero the
      // block lies in its slot in the row.
      SceneNode* block = S.Obj("Block", {.position = P3(k.cx, -0.45, k.cz),
                                         .scale = Arr3(1.5, 0.9, 1.5),
                                         .components = {Mesh("Cube", "", cj)}});
      S.Obj("piece" + std::to_string(k.i), {.position = P3(p0, p1, p2),
                                            .rotation = Json::array({r0, r1, 0}),
                                            .children = {block},
                                            .parent = trig});
    }
  } else if (kind == "decline") {
    // "decline" moves its parent: a slope of blocks beside the path sinks away.
    SceneNode* parent = S.Obj("Slope", {.position = P3(px, 0, pz), .parent = trigRoot_});
    for (int i = 0; i < n; ++i)
      S.Obj("Block", {.position = P3(d.dx * i * alongStep, -0.45 + 0.3 * i, d.dz * i * alongStep),
                      .scale = Arr3(1.5, 0.9, 1.5),
                      .components = {Mesh("Cube", "", cj)},
                      .parent = parent});
    // The volume was already added under the root, so it has to leave that list before it joins
    // the slope, or it would appear in the tree twice. Its position is then rewritten relative to
    // the slope, which leaves it on the path at (x, 0.5, z).
    auto& siblings = trigRoot_->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), trig));
    trig->position = P3(x - px, 0.5, z - pz);
    parent->Add(trig);
  } else if (kind == "scaleNode") {
    S.Obj("Node", {.position = P3(px - x, 1.5, pz - z),
                   .scale = Arr3(2, 3, 2),
                   .components = {Mesh("Sphere", "", cj)},
                   .parent = trig});
  } else if (kind == "FloorRotate") {
    // The plate is 2 deep and centred 1 from the flap's origin, so one edge lies on the axis the
    // flap turns about.
    SceneNode* plate = S.Obj("Plate", {.position = P3(0, 0, 1.0),
                                       .scale = Arr3(2, 0.2, 2),
                                       .components = {Mesh("Cube", "", cj)}});
    S.Obj("Flap", {.position = P3(px - x, -0.5, pz - z),
                   .rotation = Arr3(-90, 0, 0),
                   .children = {plate},
                   .parent = trig});
  } else if (kind == "part") {
    S.Obj("Shown", {.position = P3(px - x, 1.5, pz - z),
                    .scale = Arr3(1.2, 3, 1.2),
                    .components = {Mesh("Cylinder", "", cj)},
                    .active = Get(item, "startActive", false).get<bool>(),
                    .parent = trig});
  } else if (kind == "flowerGroup") {
    for (const Kid& k : kids) {
      // The object and its opening state share this name, so they have to change together. Each
      // key is a time followed by x, y and z: the flower waits at scale 0.2, as the node itself
      // does, and grows to 1 within 0.6 s.
      const std::string state = "flower" + std::to_string(k.i);
      const Json ctrl = {
          {"clips",
           Json::array(
               {Json{{"name", "open"},
                     {"length", 0.6},
                     {"curves",
                      Json::array({Json{{"path", ""},
                                        {"property", "localScale"},
                                        {"keys", Json::array({Json::array({0, 0.2, 0.2, 0.2}),
                                                              Json::array({0.6, 1, 1, 1})})}}})}},
                Json{{"name", "closed"},
                     {"length", 0.1},
                     {"curves", Json::array({Json{{"path", ""},
                                                  {"property", "localScale"},
                                                  {"keys", Json::array({Json::array(
                                                               {0, 0.2, 0.2, 0.2})})}}})}}})},
          {"states", Json::array({Json{{"name", "Idle"}, {"clip", "closed"}},
                                  Json{{"name", state}, {"clip", "open"}}})}};
      Json anim = Json::object();
      anim["type"] = "Animator";
      anim["controller"] = Dumps(ctrl);
      S.Obj(state, {.position = P3(k.cx, 0.6, k.cz),
                    .scale = Arr3(0.2, 0.2, 0.2),
                    .components = {Mesh("Sphere", "", cj), anim},
                    .parent = trig});
    }
  } else {
    // Any other name: the trigger's own animation controller plays the state named like the
    // object; here a ring beside the path that swings up.
    const Json ctrl = {
        {"clips",
         Json::array(
             {Json{{"name", name},
                   {"length", 1.0},
                   {"curves",
                    Json::array({Json{{"path", "Ring"},
                                      {"property", "localEulerAngles"},
                                      {"keys", Json::array({Json::array({0, 90, 0, 0}),
                                                            Json::array({1, 0, 0, 0})})}}})}},
              Json{{"name", "rest"},
                   {"length", 0.1},
                   {"curves",
                    Json::array({Json{{"path", "Ring"},
                                      {"property", "localEulerAngles"},
                                      {"keys", Json::array({Json::array({0, 90, 0, 0})})}}})}}})},
        {"states", Json::array({Json{{"name", "Idle"}, {"clip", "rest"}},
                                Json{{"name", name}, {"clip", name}}})}};
    Json anim = Json::object();
    anim["type"] = "Animator";
    anim["controller"] = Dumps(ctrl);
    // The animator sits on the volume, and the "Ring" path in the clips names its child, so that
    // child must keep its name. An item's "name" changes the object and the state together.
    trig->components.push_back(anim);
    SceneNode* hoop = S.Obj("Hoop", {.position = P3(0, 2.5, 0),
                                     .scale = Arr3(0.5, 5, 0.5),
                                     .components = {Mesh("Cube", "", cj)}});
    // Starts turned by 90 degrees, as both the rest clip and the first key of the swing have it,
    // so nothing jumps when the animation begins. The post inside is 5 high and centred at 2.5, so
    // it swings about its foot.
    S.Obj("Ring", {.position = P3(px - x, 0, pz - z),
                   .rotation = Arr3(90, 0, 0),
                   .children = {hoop},
                   .parent = trig});
  }
}

// --- props ------------------------------------------------------------------------------

void LevelBuilder::BuildProp(const Json& item) {
  if (!propRoot_) propRoot_ = scene_.Root(scene_.Obj("Props", {.position = P3(0, 0, 0)}));
  auto& S = scene_;
  const std::string kind = Need(item, "kind").get<std::string>();
  const double t = When(item);
  const Placed a = Place(t);
  const double x = a.x, z = a.z;
  const Heading d = kHeadings[a.h];
  const double side = Number(item, "side", 1);
  const double dist = Number(item, "distance", kind == "TileCube" ? 12 : 6);
  const double rx = d.dz * side, rz = -d.dx * side;
  // Beside the path point itself, without the lead along the track that trigger pieces get.
  const double px = x + rx * dist, pz = z + rz * dist;
  const Rgba c = Colours::FromScript(Get(item, "color", Get(theme_, "accent", "#7E57C2")));
  const Json cj = Colours::ToJson(c);
  const Json vol = a.h == 0 ? Arr3(3, 1.2, 0.4) : Arr3(0.4, 1.2, 3);
  if (kind == "JumpTrigger") {
    // The pad hangs 0.45 below the volume's centre at 0.5, which leaves it as a thin plate at the
    // track's surface.
    SceneNode* pad = S.Obj("Pad", {.position = P3(0, -0.45, 0),
                                   .scale = Arr3(1.8, 0.12, 1.8),
                                   .components = {Mesh("Cube", "", cj)}});
    Json jt = Json::object();
    jt["type"] = "JumpTrigger";
    jt["JumpPower"] = Need(item, "power");
    jt["JumpRotate"] = kYaw[a.h];
    S.Obj("JumpPad", {.position = P3(x, 0.5, z),
                      .components = {Box(vol, true), jt},
                      .children = {pad},
                      .parent = propRoot_});
  } else if (kind == "ChangColor") {
    // A plate lying on the track that takes a new colour as the line runs onto it; the volume
    // is the plate's own collider, in the plate's scaled local space.
    const double length = Number(item, "length", 4.0);
    // The plate starts at t and runs on for `length`, so the check is made on that whole stretch
    // before anything is placed.
    CheckPlateOffCorners(t, length);
    const double cx = x + d.dx * length / 2, cz = z + d.dz * length / 2;
    const double w = Round(2 * halfWidth_ - 0.1, 4);
    const double sx = a.h == 0 ? w : length, sz = a.h == 0 ? length : w;
    Json collider = Json::object();
    collider["type"] = "BoxCollider";
    collider["isTrigger"] = true;
    // The plate's scale stretches its collider, so offsets and sizes are divided by it. At heading
    // +Z and length 4 the centre is -1.8 / 4 = -0.45, which is 1.8 back from the plate's middle,
    // so the 0.4 deep volume begins where the plate does. In height 0.5 / 0.04 = 12.5 comes out as
    // 0.5 above the plate.
    collider["center"] =
        Arr3(-d.dx * (length / 2 - 0.2) / sx, 0.5 / 0.04, -d.dz * (length / 2 - 0.2) / sz);
    collider["size"] =
        a.h == 0 ? Arr3(3 / sx, 1.2 / 0.04, 0.4 / sz) : Arr3(0.4 / sx, 1.2 / 0.04, 3 / sz);
    Json cc = Json::object();
    cc["type"] = "ChangColor";
    cc["newColor"] = Colours::ToJson(Colours::FromScript(Need(item, "newColor")));
    cc["Duration"] = Get(item, "Duration", 1.0);
    cc["Delay"] = Get(item, "Delay", 0);
    S.Obj("ColorPlate", {.position = P3(cx, 0.01, cz),
                         .scale = Arr3(sx, 0.04, sz),
                         .components = {collider, Mesh("Cube", "", cj), cc},
                         .parent = propRoot_});
  } else if (kind == "TailColor") {
    Json tc = Json::object();
    tc["type"] = "TailColor";
    tc["color"] = Colours::ToJson(Colours::FromScript(Need(item, "color")));
    S.Obj("TailColor", {.position = P3(x, 0.5, z),
                        .components = {Box(vol, true), tc},
                        .isStatic = true,
                        .parent = propRoot_});
  } else if (kind == "FlightProps") {
    if (Get(item, "loop", true).get<bool>()) {
      // Looping flyers cross the sky beside the track; their own volume is never met.
      Json fp = Json::object();
      fp["type"] = "FlightProps";
      fp["AddPosition"] = Get(item, "add", Json::array({0, 0, 40}));
      fp["IsLoop"] = true;
      fp["duration"] = Get(item, "duration", 8);
      S.Obj("Flyer", {.position = P3(px, Number(item, "height", 9), pz),
                      .scale = Arr3(1, 1, 2.5),
                      .components = {Box(Arr3(1, 1, 1), true), Mesh("Cone", "", cj), fp},
                      .parent = propRoot_});
    } else {
      // A rocket beside the path whose volume reaches onto it: it launches straight up as the
      // line passes, taking the volume with it.
      const double hgt = 1.0;
      Json collider = Json::object();
      collider["type"] = "BoxCollider";
      collider["isTrigger"] = true;
      // The rocket is scaled by 2 in height, so the offset and the height are halved: (0.5 - 1) /
      // 2 * 2 brings the volume's centre down from 1 to 0.5, level with the head.
      collider["center"] = Arr3(x - px, (0.5 - hgt) / 2, z - pz);
      collider["size"] = Arr3(vol[0].get<double>(), vol[1].get<double>() / 2, vol[2].get<double>());
      Json fp = Json::object();
      fp["type"] = "FlightProps";
      fp["AddPosition"] = Json::array({0, 30, 0});
      fp["IsLoop"] = false;
      fp["duration"] = Get(item, "duration", 3);
      S.Obj("Rocket", {.position = P3(px, hgt, pz),
                       .scale = Arr3(1, 2, 1),
                       .components = {collider, Mesh("Cone", "", cj), fp},
                       .parent = propRoot_});
    }
  } else if (kind == "CloudProps") {
    const int count = static_cast<int>(Whole(item, "count", 4, 0, kMaxPieces));
    for (int i = 0; i < count; ++i) {
      const double spread = rng_.Uniform(0, 8);
      // Each cloud is placed by the path point 1.5 s after the one before, so the row follows the
      // track's turns, standing up to 8 units further out than `distance`.
      const Placed ca = Place(t + i * 1.5, side * (dist + spread));
      const double lift = rng_.Uniform(0, 3);
      Json cp = Json::object();
      cp["type"] = "CloudProps";
      cp["Range"] = Get(item, "Range", 1.5);
      S.Obj("Cloud", {.position = P3(ca.x, Number(item, "height", 8) + lift, ca.z),
                      .scale = Arr3(4, 1.5, 3),
                      .components = {Mesh("Sphere", "", Json::array({1, 1, 1, 0.9})), cp},
                      .parent = propRoot_});
    }
  } else if (kind == "Bounce") {
    std::vector<SceneNode*> kids;
    const int count = static_cast<int>(Whole(item, "count", 8, 0, kMaxPieces));
    // Each block is a little lighter than the last: factors 0.8 to 1.15 for the default eight,
    // with the channels capped by Shade.
    for (int i = 0; i < count; ++i)
      kids.push_back(S.Obj(
          "hop" + std::to_string(i),
          {.position = P3(d.dx * i * 1.8, 0.5, d.dz * i * 1.8),
           .scale = Arr3(0.9, 0.9, 0.9),
           .components = {Mesh("Cube", "", Colours::ToJson(Colours::Shade(c, 0.8 + 0.05 * i)))}}));
    Json b = Json::object();
    b["type"] = "Bounce";
    b["jumpPower"] = Get(item, "jumpPower", 1.2);
    S.Obj("Hoppers",
          {.position = P3(px, 0, pz), .components = {b}, .children = kids, .parent = propRoot_});
  } else if (kind == "TileCube") {
    // Builds its own floor of cubes at world y 0: set well away from the path.
    S.Obj("TilePlatform", {.position = P3(px, 0, pz),
                           .scale = Json::array({Get(item, "size", 8), 1, 1}),
                           .components = {Json{{"type", "TileCube"}}},
                           .parent = propRoot_});
  } else if (kind == "LineAnimation") {
    BuildDemoLine(item);
  } else {
    // Stricter than BuildTrigger, where an unknown kind becomes a swinging ring.
    throw ScriptError("unknown prop kind '" + kind + "'");
  }
}

void LevelBuilder::BuildDemoLine(const Json& item) {
  // The demonstration line runs 'lead' seconds ahead of the player, 2.5 units above the track
  // so only its own stop marker catches it, turning at the same markers.
  auto& S = scene_;
  const double t0 = When(item);
  const double lead = Number(item, "lead", 1.2);
  const double t1 = BeatTime(AsNumber(Need(item, "untilBeat"), "untilBeat"));
  const double hover = 2.5;
  // The player meets the start volume at t0, and this is where the player will be `lead` seconds
  // later, so the two lines are that far apart when the demonstration begins.
  const Placed st = Place(t0 + lead, 0.0, 0.0, 0.5 + hover);
  SceneNode* tails = S.Root(S.Obj("Line2Tails", {.position = P3(0, 0, 0)}));
  SceneNode* tmpl =
      S.Obj("Line2Tail", {.position = P3(0, 0, 0),
                          .scale = Arr3(0.6, 0.6, 0),
                          .components = {Mesh("Cube", "", Json::array({1, 1, 1, 0.55}))},
                          .active = false,
                          .parent = tails});
  SceneNode* revive = S.Root(S.Obj("Line2Revive", {.position = P3(st.x, 0.5 + hover, st.z)}));
  Json rb = Json::object();
  rb["type"] = "Rigidbody";
  rb["isKinematic"] = true;
  rb["useGravity"] = false;
  Json la = Json::object();
  la["type"] = "LineAnimation";
  la["Tail"] = tmpl->id;
  la["LineTails"] = tails->id;
  la["LineSpeed"] = 5;
  la["LineReviePoint"] = revive->id;
  la["Forward"] = Json::array({0, kYaw[st.h], 0});
  SceneNode* demo =
      S.Root(S.Obj("Line2", {.position = P3(st.x, 0.5 + hover, st.z),
                             .rotation = Json::array({0, kYaw[st.h], 0}),
                             .components = {Box(Arr3(0.6, 0.6, 0.6)), rb,
                                            Mesh("Cube", "", Json::array({1, 1, 1, 0.7})), la}}));
  const Placed a = Place(t0);
  const Json vol = a.h == 0 ? Arr3(3, 1.2, 0.4) : Arr3(0.4, 1.2, 3);
  Json start = Json::object();
  start["type"] = "LineAnimationTrigger";
  start["LineAnimation"] = demo->id;
  start["LineDir"] = st.h == 0 ? Json::array({0, 0, 0}) : Json::array({0, 90, 0});
  start["HideLine"] = false;
  S.Obj(
      "LineAnimationTrigger",
      {.position = P3(a.x, 0.5, a.z), .components = {Box(vol, true), start}, .parent = propRoot_});
  const Placed e = Place(t1);
  const Json evol = e.h == 0 ? Arr3(3, 0.8, 0.4) : Arr3(0.4, 0.8, 3);
  Json stop = Json::object();
  stop["type"] = "LineAnimationTrigger";
  stop["LineAnimation"] = demo->id;
  stop["HideLine"] = true;
  // The stop volume spans heights 2.6 to 3.4, over the player's head, which reaches from 0 to 1 on
  // the ground.
  S.Obj("LineAnimationStop", {.position = P3(e.x, 0.5 + hover, e.z),
                              .components = {Box(evol, true), stop},
                              .parent = propRoot_});
  // Looks for a turn within 0.2 s of the demonstration line's starting point. With t0 = 10 and a
  // lead of 1.2, a turn between 11.0 s and 11.4 s is refused, provided it comes before the stop.
  for (const double f : turnFrames_)
    if (t0 < f * kDt && f * kDt < t1 && std::fabs(f * kDt - t0 - lead) < 0.2)
      throw ScriptError("the demonstration line must not start on a turn", Subject::Prop, t0);
}

// --- scenery ----------------------------------------------------------------------------

double LevelBuilder::HeadHeight(double t) const {
  // The head's centre height at song time t: 0.5 on the ground, the jump's arc above it.
  for (const auto& jump : List("jumps")) {
    const double t0 = When(jump);
    const double power = AsNumber(Need(jump, "power"), "power");
    const double tau = t - t0;
    // 4.905 is half of 9.81. Power 9.81 is highest after 1 s, at 0.5 + 9.81 - 4.905 = 5.405, and
    // is back at 0.5 after 2 s.
    if (0 < tau && tau < 2 * power / 9.81) return 0.5 + power * tau - 4.905 * tau * tau;
  }
  return 0.5;
}

// Built on the first call and kept, because BuildScenery asks it about one pillar after another.
// Lenses, jumps and path must be final by then.
const SightLines& LevelBuilder::Sight() {
  if (!sight_) {
    const Json& cam = Section("camera");
    const WhenFn when = [this](const Json& i) { return When(i); };
    const CameraSeat seat(cam, List("lenses"), when);
    sight_ = std::make_unique<SightLines>(
        *path_, [this](double t) { return HeadHeight(t); },
        BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat")) + 1.0, seat,
        Number(cam, "followSpeed", 2.5));
  }
  return *sight_;
}

// Tests the point against each straight's rectangle grown by r. The last straight is taken 100000
// frames on, so the ground ahead of the track's end counts as near it too.
bool LevelBuilder::NearPath(double x, double z, double r) const {
  const auto& corners = path_->corners();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Corner& c = corners[i];
    const double f1 = i + 1 < corners.size() ? corners[i + 1].frame : c.frame + 100000;
    const PathPoint p = path_->At(std::min(f1, c.frame + 100000));
    if (std::min(c.x, p.x) - r < x && x < std::max(c.x, p.x) + r && std::min(c.z, p.z) - r < z &&
        z < std::max(c.z, p.z) + r)
      return true;
  }
  return false;
}

void LevelBuilder::BuildScenery() {
  const Json& sc = Section("scenery");
  auto& S = scene_;
  SceneNode* root = S.Root(S.Obj("Scenery", {.position = P3(0, 0, 0), .isStatic = true}));
  const Rgba pillarC = ThemeColour("pillar", "#B0A48A");
  const double every = Number(sc, "pillarEvery", 2.0);  // seconds of run between pillars a side
  // The loop below steps by half of this, so a value near zero would hardly get through the song;
  // a NaN is refused as well.
  if (!(every >= 0.05)) throw ScriptError("'pillarEvery' must be at least 0.05 s");
  const double endT = BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat"));
  const std::string pillarMesh = Text(sc, "pillarMesh", "Cube");
  int leftOut = -1;
  // With the default of 2 s this tries 1.0, 2.0, 3.0 and so on, and the side test inside lets one
  // side through at each time.
  for (double t = 1.0; t < endT; t += every / 2) {
    for (const int side : {-1, 1}) {
      Placed a = Place(t);
      // The camera looks from behind the path's left of +Z and right of +X: pillars stand on
      // the far side only, where they never hide the line.
      if (side != (a.h == 0 ? 1 : -1)) continue;
      // The random draws come in a fixed order, and a pillar that is left out skips the rest of
      // its own. Changing a test or its place therefore moves the pillars that follow.
      const double dist = 6.0 + rng_.Uniform(0, 8);
      const double jitter = rng_.Uniform(-0.3, 0.3);
      a = Place(t + jitter, side * dist);
      if (NearPath(a.x, a.z, 3.5)) continue;
      const double hgt = rng_.Uniform(2, 9) * Number(sc, "pillarScale", 1.0);
      // Far from one straight can still be in front of another, or of the head in a jump:
      // leave out a pillar that would cut the camera's view of it.
      if (Sight().CutBy({a.x - 0.6, -4, a.z - 0.6}, {a.x + 0.6, hgt, a.z + 0.6})) {
        // Starts at -1, so the report has a count only when a pillar was really left out.
        leftOut = leftOut < 0 ? 1 : leftOut + 1;
        report_["pillarsLeftOut"] = leftOut;
        continue;
      }
      const double tone = rng_.Uniform(0.8, 1.1);
      // Reaches from -4 up to hgt and 0.6 to each side, the same box that was given to the sight
      // test. Change the two together.
      S.Obj("Pillar",
            {.position = P3(a.x, hgt / 2 - 2, a.z),
             .scale = Arr3(1.2, hgt + 4, 1.2),
             .components = {Mesh(pillarMesh, "", Colours::ToJson(Colours::Shade(pillarC, tone)))},
             .isStatic = true,
             .parent = root});
    }
  }
  // Floating blocks far below: depth under the track.
  const int deep = static_cast<int>(Whole(sc, "deepBlocks", 24, 0, kMaxPieces));
  // No sight test is needed: the highest centre is -18 and the largest block 6 across, so the tops
  // stay at or below -15, far under the track.
  for (int k = 0; k < deep; ++k) {
    const double when = rng_.Uniform(0, endT);
    const double lateral = rng_.Uniform(-25, 25);
    const Placed a = Place(when, lateral);
    const double s = rng_.Uniform(2, 6);
    const double y = rng_.Uniform(-40, -18);
    const double tone = rng_.Uniform(0.5, 0.8);
    S.Obj("DeepBlock",
          {.position = P3(a.x, y, a.z),
           .scale = Arr3(s, s, s),
           .components = {Mesh("Cube", "", Colours::ToJson(Colours::Shade(pillarC, tone)))},
           .isStatic = true,
           .parent = root});
  }
}

void LevelBuilder::BuildTrain(const Json& plan) {
  // Level 1's "train1": a few cars on a straight rail beside the whole track, keeping level
  // with the line (played by its Animator state "train1"; the line freezes it on a revive).
  // The rail runs along the track's overall direction, on its left, far enough out that no zig
  // of the track reaches it.
  auto& S = scene_;
  const double endT = BeatTime(AsNumber(Need(s_, "goalBeat"), "goalBeat")) + 1.0;
  // One key at each corner and one at the end are enough, since the path between them is straight
  // and the keys are interpolated linearly.
  std::vector<double> times;
  for (const Corner& c : path_->corners())
    if (c.frame * kDt < endT) times.push_back(c.frame * kDt);
  times.push_back(endT);
  std::vector<std::pair<double, double>> points;
  for (const double t : times) {
    const PathPoint p = path_->AtTime(t);
    points.push_back({p.x, p.z});
  }
  const auto [ex, ez] = points.back();
  // The overall direction is taken from the origin, where the line starts, to the last point. A
  // path that ends where it began has no direction, and the 1 below avoids a division by zero.
  double length = std::hypot(ex, ez);
  if (length == 0) length = 1.0;
  const double dx = ex / length, dz = ez / length;
  const double nx = -dz, nz = dx;  // the left of the track's direction
  double reach = -1e300;
  // Measures each point across that direction, positive to the left. Straights lie between these
  // points, so the largest value is the farthest left the track's centre line gets.
  for (const auto& [x, z] : points) reach = std::max(reach, x * nx + z * nz);
  const int carsN = static_cast<int>(Whole(plan, "cars", 4, 0, kMaxPieces));
  const double carHalf = std::hypot(1.6, 2.3) / 2;
  // Adds up from the centre line outwards: half the track, the required clearance, half a car's
  // diagonal (1.40, so any yaw fits) and the script's own gap.
  const double rail = reach + halfWidth_ + kClearance + carHalf + Number(plan, "gap", 3.0);
  TrainRun run;
  Json keys = Json::array();
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto [x, z] = points[i];
    // Shifts the path point sideways onto the rail and leaves its progress along the track alone,
    // which keeps the train level with the line. A point 3 to the left with the rail at 12 moves
    // by 9.
    const double off = rail - (x * nx + z * nz);
    const std::array<double, 4> k = {Round(times[i], 4), Round(x + nx * off, 4), 0.0,
                                     Round(z + nz * off, 4)};
    // The same rounded numbers go to the animation and to CheckClearance, so the check judges the
    // motion that is played.
    run.keys.push_back(k);
    keys.push_back(Json::array({k[0], k[1], k[2], k[3]}));
  }
  const Json ctrl = {
      {"clips",
       Json::array({Json{
           {"name", "train1"},
           {"length", Round(endT, 4)},
           {"curves",
            Json::array({Json{{"path", ""}, {"property", "localPosition"}, {"keys", keys}}})}}})},
      {"states",
       Json::array({Json{{"name", "Idle"}}, Json{{"name", "train1"}, {"clip", "train1"}}})}};
  const Rgba c = Colours::FromScript(Get(plan, "color", "#C62828"));
  std::vector<SceneNode*> cars;
  for (int i = 0; i < carsN; ++i) {
    // Cars are 2.3 long and set 2.6 apart, which leaves 0.3 between them, each one behind the last
    // and a little darker. run.cars repeats these offsets and sizes for CheckClearance, so a
    // change here belongs there too.
    cars.push_back(S.Obj(
        "car" + std::to_string(i),
        {.position = P3(0, 0.9, -2.6 * i),
         .scale = Arr3(1.6, 1.6, 2.3),
         .components = {Mesh("Cube", "", Colours::ToJson(Colours::Shade(c, 1.0 - 0.08 * i)))}}));
    run.cars.push_back({{0, 0.9, Round(-2.6 * i, 5)}, {1.6, 1.6, 2.3}});
  }
  // With x as the first argument, a track along +Z gives 0 and one along +X gives 90.
  const double yaw = Round(std::atan2(dx, dz) * (180.0 / M_PI), 3);
  run.yaw = yaw;
  Json anim = Json::object();
  anim["type"] = "Animator";
  anim["controller"] = Dumps(ctrl);
  anim["defaultState"] = "train1";
  anim["speed"] = 1;
  S.Root(S.Obj("train1", {.position = P3(run.keys[0][1], 0, run.keys[0][3]),
                          .rotation = Json::array({0, yaw, 0}),
                          .components = {anim},
                          .children = cars}));
  // Comes after the node above has read the first key, since the move hands the keys over.
  // CheckClearance does nothing unless this is set.
  train_ = std::move(run);
}

void LevelBuilder::BuildGuide() {
  // Level 0: arrows at the first turns (tagged "Guide") and the tip cubes under the first turn
  // with their "scene_tips" group.
  auto& S = scene_;
  SceneNode* guides = S.Root(S.Obj("Guides", {.position = P3(0, 0, 0)}));
  const auto& corners = path_->corners();
  const int guideTurns = static_cast<int>(Whole(s_, "guideTurns", 4, 0, kMaxPieces));
  // Arrow n belongs to corner n + 1, as corner 0 is the start; a level with fewer turns simply
  // gets fewer arrows.
  for (int n = 0; n < guideTurns && std::size_t(n + 1) < corners.size(); ++n) {
    const Corner& c = corners[std::size_t(n) + 1];
    // Turned by 90 degrees about X the quad lies flat, and at 0.06 it clears the corner plate,
    // whose top is at 0.02. Its yaw is that of the heading after the turn.
    S.Obj("GuideTurn" + std::to_string(n + 1),
          {.position = P3(c.x, 0.06, c.z),
           .scale = Arr3(0.8, 0.8, 0.8),
           .rotation = Json::array({90, kYaw[c.heading], 0}),
           .components = {Mesh("Quad", "", Json::array({1, 1, 1, 0.7}))},
           .tag = "Guide",
           .parent = guides});
  }
  const int tipTurn = static_cast<int>(Whole(s_, "tipTurn", 1, 0, kMaxPieces));
  if (tipTurn < 0 || std::size_t(tipTurn) >= corners.size())
    throw ScriptError("'tipTurn' " + std::to_string(tipTurn) + " names no turn of the level");
  const Corner& c = corners[std::size_t(tipTurn)];
  const int old = 1 - c.heading;
  const Heading d = kHeadings[old];
  SceneNode* tips = S.Root(S.Obj("TipCubes", {.position = P3(0, 0, 0), .isStatic = true}));
  const double step = path_->step();
  // A turn a few frames early lands on "fast", on the beat "perfect", late "slow". They are the
  // floor under the corner, so they carry the corner's solid box.
  const std::pair<const char*, double> cubes[] = {
      {"Cube_fast", -2.5 * step - 0.75}, {"Cube_perfect", 0.0}, {"Cube_slow", 2.5 * step + 0.75}};
  // The cubes are 1.5 long, so the extra 0.75 puts the inner edges of "fast" and "slow" exactly
  // 2.5 steps before and after the corner. They are laid out along the heading before the turn,
  // the way a line that has not turned yet is still going.
  for (const auto& [name, off] : cubes) {
    const double cx = c.x + d.dx * off, cz = c.z + d.dz * off;
    const Json size = old == 0 ? Arr3(2, 0.2, 1.5) : Arr3(1.5, 0.2, 2);
    S.Obj(name, {.position = P3(cx, -0.1, cz),
                 .components = {Box(size)},
                 .isStatic = true,
                 .parent = tips});
  }
  SceneNode* tip =
      S.Obj("scene_tips", {.position = P3(c.x, 2.0, c.z), .active = false, .parent = tips});
  // The word itself, a sign standing over the corner and turned to the camera's heading (the
  // line pops the group to (1.93, 19.3, 1.93): the sign's scale undoes that, and a turn about
  // the vertical keeps it unsheared).
  const Json yaw = Get(s_, "tipYaw", 45);
  // The words lie at the same spot and start inactive inside an inactive group, so showing one
  // takes both the group and that word. After the pop each sign is about 4.5 wide and 1.5 high.
  for (const char* name : {"perfect", "fast", "slow"}) {
    Json m = Json::object();
    m["type"] = "MeshRenderer";
    m["mesh"] = "Quad";
    m["color"] = Json::array({1, 1, 1, 1});
    m["texture"] = std::string("UI/word_") + name;
    m["transparent"] = true;
    S.Obj(name,
          {.position = P3(0, 0, 0),
           .scale = Arr3(Round(4.5 / 1.9305, 4), Round(1.5 / 19.305, 5), Round(1 / 1.9305, 4)),
           .rotation = Json::array({0, yaw, 0}),
           .components = {m},
           .active = false,
           .parent = tip});
  }
}

}  // namespace vireon::levelgen
