/*
 * Turns the analysis of a song into a level script: the constructor cleans the song and picks its
 * turns, then fits the goal, checkpoints, pickups, lenses, props and triggers around them, and
 * Write puts the result out as JSON. The sorted list turns_ is what the rest hangs on, since the
 * placing steps look for room in the gaps between turns. PlaceEnd has to come before the other
 * placing steps, because they read endTime_. When a script is refused, Mend takes out one turn or
 * one item, and after a lost turn it runs the placing steps again in the same order. Times are
 * kept in seconds until Write, which converts some of them.
 */
#include "game/levelgen/AnalysisScript.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "game/levelgen/Colours.h"
#include "game/levelgen/SightModel.h"

namespace vireon::levelgen {

namespace {

// The shipped levels' looks: each already passes every colour rule, and each lists skies its
// sections may take (a sky the track or the line would melt into is left out when chosen).
struct Palette {
  const char* line;
  const char* tileA;
  const char* tileB;
  const char* corner;
  const char* wall;
  const char* sky;
  const char* pillar;
  const char* accent;
  const char* goal;
  const char* diamond;
  const char* crown;
  std::vector<const char*> skies;  // by rising energy
};

// Built once, on first use. DressSections picks an entry by seed modulo the size of this list, so
// adding, removing or reordering palettes changes the look that existing songs get. In each entry
// the first of the skies repeats the level's own sky, which is how the quietest sections come to
// keep it.
const std::vector<Palette>& Palettes() {
  static const std::vector<Palette> p = {
      {"#FFB031",
       "#F3EBDD",
       "#E4D6BD",
       "#4DB6AC",
       "#C8574F",
       "#A8DCEB",
       "#C9B58F",
       "#E8A33D",
       "#7CC576",
       "#4DD0E1",
       "#FFD54F",
       {"#A8DCEB", "#B9C8F0", "#E9B48A", "#7F8C99"}},
      {"#5589C3",
       "#FFFBEB",
       "#F2EEDA",
       "#F48FB1",
       "#7B5EA7",
       "#A8D8AE",
       "#8DBF86",
       "#F48FB1",
       "#F8BBD0",
       "#4FC3F7",
       "#FFD54F",
       {"#A8D8AE", "#A5D6E8", "#C5B3E0", "#7F8C99"}},
      {"#5589C3",
       "#FFFFFF",
       "#FDEEF3",
       "#BA68C8",
       "#AD1457",
       "#E8B0C4",
       "#E1A3B8",
       "#BA68C8",
       "#F06292",
       "#81D4FA",
       "#FFE082",
       {"#E8B0C4", "#D7C4F0", "#F0A890", "#8E7CA8"}},
      {"#FF4C4E",
       "#4A4F78",
       "#5C6291",
       "#00E5FF",
       "#7C4DFF",
       "#1B1C2E",
       "#4B4E7A",
       "#00E5FF",
       "#FFEB3B",
       "#00E5FF",
       "#FFEB3B",
       {"#1B1C2E", "#14202A", "#2A1B3D", "#0B0B14"}},
      {"#FD781B",
       "#6D4C41",
       "#795548",
       "#FFC107",
       "#B71C1C",
       "#2B1710",
       "#5D4037",
       "#FF7043",
       "#FFC107",
       "#80DEEA",
       "#FFC107",
       {"#2B1710", "#1C1A24", "#421B10", "#120A08"}},
      {"#FF8A00",
       "#E0F7FA",
       "#C6F0F5",
       "#26A69A",
       "#0D47A1",
       "#81D4FA",
       "#8D6E63",
       "#FFB74D",
       "#FFCA28",
       "#26C6DA",
       "#FFD54F",
       {"#81D4FA", "#4FC3F7", "#FFCC80", "#5C8DB8"}},
  };
  return p;
}

// Of every turn (either side) a checkpoint keeps, and a colour plate or animation volume.
constexpr double kCheckpointMargin = 0.4;
constexpr double kLensMargin = 0.25;
// Seconds. A gap of 0.45 s, the smallest a normal level allows, still leaves a window of 0.15 s
// for a diamond or crown.
constexpr double kPickupMargin = 0.15;
// ChooseTurns and ClearTime work in seconds and don't need it; it matters where a length in world
// units must become a time, and there kSpeed * 5 gives 10 units a second.
constexpr double kSpeed = 2;  // world units a second / 5: the shipped levels' usual speed

// The two minimum gaps hold together: ChooseTurns uses whichever is longer at the tempo around the
// turn.
struct Rules {
  double minGapBeats, minGapSeconds;
  std::size_t maxTurns;
};

Rules RulesOf(SongDifficulty d) {
  // The by-eye bot with a normal error of sd 35 ms misses about 3 turns in 1000 (the shipped
  // levels' rates): at most 150 turns keep a normal level finishable in over half the runs.
  switch (d) {
    case SongDifficulty::Easy:
      return {2.0, 0.8, 90};
    case SongDifficulty::Normal:
      return {1.0, 0.45, 150};
    case SongDifficulty::Hard:
      return {0.5, 0.3, 320};
  }
  // Reached only by a value outside the enumerators, which is then treated as Normal, as Name does
  // too.
  return {1.0, 0.45, 150};
}

const char* Name(SongDifficulty d) {
  return d == SongDifficulty::Easy ? "easy" : d == SongDifficulty::Hard ? "hard" : "normal";
}

}  // namespace

// Works on a copy, so title, digest and the other plain fields carry over while the lists are
// rebuilt from the entries that pass. Later code relies on the result: beats strictly rising,
// downbeats pointing into the kept beats, onsets in time order, strengths and energies within
// 0..1. Sections keep the order they came in; they are not sorted.
SongAnalysis AnalysisScript::Cleaned(const SongAnalysis& song) {
  // The analyser promises all this; the generator takes nothing on trust from a song it has
  // never heard.
  SongAnalysis c = song;
  c.beats.clear();
  c.downbeats.clear();
  // Maps a beat's old position to its new one, -1 for a dropped beat. With beats 0.5, 0.5, 1.0 the
  // second is dropped, so a downbeat given as 2 becomes 1 and one given as 1 disappears.
  std::vector<int> index(song.beats.size(), -1);
  for (std::size_t i = 0; i < song.beats.size(); ++i) {
    const double b = song.beats[i];
    // A beat must lie more than 1 ms after the last kept one, which removes duplicates and steps
    // backwards. SongMeta divides by a gap between beats, so a gap of zero must not get through.
    if (std::isfinite(b) && b >= 0 && b <= 3600 && (c.beats.empty() || b > c.beats.back() + 1e-3)) {
      index[i] = int(c.beats.size());
      c.beats.push_back(b);
    }
  }
  for (const int d : song.downbeats)
    if (d >= 0 && std::size_t(d) < index.size() && index[std::size_t(d)] >= 0)
      c.downbeats.push_back(index[std::size_t(d)]);
  c.onsets.clear();
  for (const auto& o : song.onsets)
    if (std::isfinite(o.time) && o.time >= 0 && o.time <= 3600 && std::isfinite(o.strength))
      c.onsets.push_back({o.time, std::clamp(o.strength, 0.0f, 1.0f)});
  std::stable_sort(c.onsets.begin(), c.onsets.end(),
                   [](const SongOnset& a, const SongOnset& b) { return a.time < b.time; });
  c.sections.clear();
  for (const auto& s : song.sections)
    if (std::isfinite(s.start) && std::isfinite(s.end) && s.end > s.start &&
        std::isfinite(s.energy))
      c.sections.push_back({s.start, s.end, std::clamp(s.energy, 0.0f, 1.0f)});
  // Zero stands for an unknown length: ChooseTurns then estimates one from the last onset, and
  // PlaceEnd from the last turn.
  if (!(std::isfinite(c.duration) && c.duration > 0 && c.duration <= 3600)) c.duration = 0;
  if (!std::isfinite(c.loudnessLufs)) c.loudnessLufs = 0;
  if (!std::isfinite(c.truePeakDb)) c.truePeakDb = 0;
  return c;
}

AnalysisScript::AnalysisScript(const SongAnalysis& song, SongDifficulty difficulty,
                               std::string levelName, std::string songName)
    : song_(Cleaned(song)),
      difficulty_(difficulty),
      levelName_(std::move(levelName)),
      songName_(std::move(songName)) {
  // These two checks come before anything reads the lists: ChooseTurns takes the first beat and
  // last onset without looking, and SongMeta needs at least one gap between beats.
  if (song_.beats.size() < 8)
    throw ScriptError("the song has " + std::to_string(song_.beats.size()) +
                      " beats: too few to lay a level on");
  if (song_.onsets.empty()) throw ScriptError("no onsets were found in the song");
  clock_ = BeatClock::FromList(song_.beats, 0.0);
  // Folds the characters of the digest into a number, so the look follows the song's content and
  // not its title. The seed chooses the palette and is also written into the script.
  for (const char c : song_.digest) seed_ = seed_ * 31u + static_cast<unsigned char>(c);
  seed_ %= 1000003u;
  ChooseTurns();
  if (turns_.size() < 4)
    throw ScriptError("the song gives " + std::to_string(turns_.size()) +
                      " turns at this difficulty: too few for a level");
  PlaceEnd();
  PlaceCheckpoints();
  PlacePickups();
  DressSections();
}

// Works in three passes: it derives the strength limits from this song's own onsets, ranks the
// onsets that could carry a turn, then keeps them greedily from the best rank down, subject to the
// minimum gap and the maximum count.
void AnalysisScript::ChooseTurns() {
  const Rules rules = RulesOf(difficulty_);
  const double duration = song_.duration > 0 ? song_.duration : song_.onsets.back().time + 2;
  // The player needs a moment to take the line in; the end needs room for the goal.
  const double first = std::max(firstTurnAt_, song_.beats.front());
  // With an unknown duration and the last onset at 100 s, the song is taken to last 102 s, so no
  // turn comes after 99 s.
  const double last = duration - 3.0;
  std::vector<float> strengths;
  for (const auto& o : song_.onsets) strengths.push_back(o.strength);
  std::vector<float> sorted = strengths;
  std::sort(sorted.begin(), sorted.end());
  // "Strong" is the top third of the song's onsets: the analysis scales strengths per song.
  const float strong = sorted[sorted.size() * 2 / 3];
  std::vector<char> downbeat(song_.beats.size(), 0);
  for (const int d : song_.downbeats)
    if (d >= 0 && std::size_t(d) < downbeat.size()) downbeat[std::size_t(d)] = 1;
  // A turn a player hears: the onset at least 0.6 of the song's typical onset on a
  // beat (the analysis also reports soft ones: a pad's swell, a reverb tail).
  std::vector<float> onBeats;
  for (const auto& o : song_.onsets) {
    const double beat = clock_.BeatAt(o.time);
    if (std::fabs(clock_.Time(std::round(beat)) - o.time) <= 0.07) onBeats.push_back(o.strength);
  }
  std::sort(onBeats.begin(), onBeats.end());
  // The typical onset is the median, so a few very loud hits don't raise the limit. Strengths 0.2,
  // 0.5 and 0.8 give 0.6 * 0.5 = 0.3. With no onset on a beat the limit is 0 and strength rules
  // nothing out here.
  const float heard = onBeats.empty() ? 0.f : 0.6f * onBeats[onBeats.size() / 2];
  struct Candidate {
    double time;
    int rank;  // higher first
    float strength;
  };
  std::vector<Candidate> candidates;
  for (const auto& o : song_.onsets) {
    if (!(o.time >= first && o.time <= last) || o.strength < heard) continue;
    const double beat = clock_.BeatAt(o.time);
    const double nearest = std::round(beat);
    const double len = clock_.BeatLength(beat);
    const double off = std::fabs(clock_.Time(nearest) - o.time);
    // The window is 70 ms, but at most a fifth of a beat, so that it stays narrow in fast songs:
    // beats of 0.3 s allow 60 ms. The fifth takes over below 0.35 s a beat.
    const bool onBeat = off <= std::min(0.07, 0.2 * len);
    const bool isStrong = o.strength >= strong;
    // A negative value has no valid conversion to size_t, so a position before the first beat uses
    // entry 0; one past the last beat is caught by the size check below.
    const std::size_t bi = nearest < 0 ? 0 : std::size_t(nearest);
    const bool isDown = onBeat && bi < downbeat.size() && downbeat[bi];
    int rank = -1;
    // A rank of -1 means no candidate. Easy needs a beat that is also a downbeat or strong, and
    // ranks 2 if it is both. Normal takes any heard onset on a beat, ranked 0 to 3. Hard ranks
    // those 2 to 5 and adds strong onsets off the beat at 1, so they fill in only after the ones
    // on a beat. In Normal and Hard, strength outweighs the downbeat.
    switch (difficulty_) {
      case SongDifficulty::Easy:
        if (onBeat && (isDown || isStrong)) rank = isDown && isStrong ? 2 : 1;
        break;
      case SongDifficulty::Normal:
        if (onBeat) rank = (isStrong ? 2 : 0) + (isDown ? 1 : 0);
        break;
      case SongDifficulty::Hard:
        if (onBeat)
          rank = 2 + (isStrong ? 2 : 0) + (isDown ? 1 : 0);
        else if (isStrong)
          rank = 1;
        break;
    }
    if (rank >= 0) candidates.push_back({o.time, rank, o.strength});
  }
  // The strongest first, each kept where no kept turn lies nearer than the minimum gap.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     // Candidates equal in both keep their time order because the sort is stable,
                     // so the earlier one gets first choice and the same song gives the same
                     // turns.
                     return a.rank != b.rank ? a.rank > b.rank : a.strength > b.strength;
                   });
  // Kept sorted by inserting at the lower bound, so checking the neighbour on either side is
  // enough to hold the gap against all kept turns. PlaceEnd and the gap searches need this order
  // as well.
  std::vector<double> kept;
  for (const Candidate& c : candidates) {
    if (kept.size() >= rules.maxTurns) break;
    // The beat length is taken at the candidate, so the gap follows changes of tempo. On Normal
    // with beats of 0.4 s it is max(0.45, 0.4) = 0.45 s: next to a kept turn at 10.0 s, a
    // candidate at 10.4 s is refused and one at 10.5 s fits.
    const double gap =
        std::max(rules.minGapSeconds, rules.minGapBeats * clock_.BeatLength(clock_.BeatAt(c.time)));
    auto it = std::lower_bound(kept.begin(), kept.end(), c.time);
    if (it != kept.end() && *it - c.time < gap) continue;
    if (it != kept.begin() && c.time - *(it - 1) < gap) continue;
    kept.insert(it, c.time);
  }
  turns_ = kept;
  notes.push_back(std::string(Name(difficulty_)) + ": " + std::to_string(turns_.size()) +
                  " turns on " + std::to_string(candidates.size()) + " candidate onsets of " +
                  std::to_string(song_.onsets.size()));
}

// Needs at least one turn. The goal comes at least 2.5 s after the last turn and the end 1.2 s
// before the goal: a song of 100 s whose last turn is at 90 s gets its goal at 99.5 s and its end
// at 98.3 s. With an unknown duration both follow the last turn, so they move when Mend drops it.
void AnalysisScript::PlaceEnd() {
  const double duration = song_.duration > 0 ? song_.duration : turns_.back() + 3;
  goalTime_ = std::max(turns_.back() + 2.5, duration - 0.5);
  endTime_ = goalTime_ - 1.2;
}

// Returns the time closest to target, within lo..hi, that keeps margin seconds from the turns, or
// -1 if none is found; callers test for t > 0. With turns at 10 and 12 s and a margin of 0.4, a
// target of 10.1 s is too close to the first turn and moves to 10.4 s.
double AnalysisScript::ClearTime(double target, double margin, double lo, double hi) const {
  // Candidates: the target itself, and the middle of every gap between turns wide enough.
  double best = -1, bestDist = 1e300;
  // Applies the range and margin tests to a proposed time, so the proposals below may be rough.
  // turns_ is sorted, so the first turn at or after t and the one before it are the only two that
  // can be too close.
  const auto consider = [&](double t) {
    if (t < lo || t > hi) return;
    auto it = std::lower_bound(turns_.begin(), turns_.end(), t);
    if (it != turns_.end() && *it - t < margin) return;
    if (it != turns_.begin() && t - *(it - 1) < margin) return;
    const double d = std::fabs(t - target);
    if (d < bestDist) {
      bestDist = d;
      best = t;
    }
  };
  consider(target);
  for (std::size_t i = 0; i + 1 < turns_.size(); ++i) {
    const double a = turns_[i], b = turns_[i + 1];
    // A gap this narrow has no point far enough from both turns, and clamp would be given its
    // bounds the wrong way round.
    if (b - a < 2 * margin) continue;
    consider(std::clamp(target, a + margin, b - margin));
  }
  if (!turns_.empty()) {
    consider(std::clamp(target, lo, turns_.front() - margin));
    consider(std::clamp(target, turns_.back() + margin, hi));
  }
  return best;
}

// After the last turn the straight is measured to endTime_, so PlaceEnd must have run. With the
// last turn at 90 s and the end at 98.3 s, a time of 95 s has 3.3 s left.
double AnalysisScript::GapAfter(double t) const {
  auto it = std::upper_bound(turns_.begin(), turns_.end(), t);
  return (it == turns_.end() ? endTime_ : *it) - t;
}

// Before the first turn the distance is counted from the start of the song, time 0.
double AnalysisScript::GapBefore(double t) const {
  auto it = std::lower_bound(turns_.begin(), turns_.end(), t);
  return t - (it == turns_.begin() ? 0.0 : *(it - 1));
}

// The line switches between two headings, so the parity of the turns made so far tells which one
// holds. A turn exactly at t counts as made: with turns at 2, 3 and 5 s, t = 3 gives two turns and
// heading 0.
int AnalysisScript::HeadingAt(double t) const {
  const auto n = std::upper_bound(turns_.begin(), turns_.end(), t) - turns_.begin();
  return int(n % 2);
}

void AnalysisScript::PlaceCheckpoints() {
  checkpoints_.clear();
  const double span = endTime_ - firstTurnAt_;
  if (span < 20) return;  // a short song is played through from the start
  for (const double share : {0.25, 0.5, 0.75}) {
    const double t =
        ClearTime(firstTurnAt_ + share * span, kCheckpointMargin, firstTurnAt_, endTime_ - 1.0);
    // ClearTime can move two targets towards each other or into the same gap, so a checkpoint 5 s
    // or less after the previous one is left out. A level may therefore end up with fewer than
    // three.
    if (t > 0 && (checkpoints_.empty() || t - checkpoints_.back() > 5)) checkpoints_.push_back(t);
  }
}

void AnalysisScript::PlacePickups() {
  diamonds_.clear();
  crowns_.clear();
  const double span = endTime_ - firstTurnAt_;
  for (const double share : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    // A share for which no clear time exists is skipped, so the list can be shorter than the
    // shares. The upper limit keeps pickups at least half a second ahead of the end.
    const double t = ClearTime(firstTurnAt_ + share * span, kPickupMargin, 1.0, endTime_ - 0.5);
    if (t > 0) diamonds_.push_back(t);
  }
  // Crowns sit where the song is: one early, one in the middle, one near the end.
  for (const double share : {0.2, 0.55, 0.85}) {
    const double t = ClearTime(firstTurnAt_ + share * span, kPickupMargin, 1.0, endTime_ - 0.5);
    if (t > 0) crowns_.push_back(t);
  }
}

void AnalysisScript::DressSections() {
  // The lists are emptied first because Mend runs this again after dropping a turn. The seed
  // doesn't change, so the palette and the theme stay the same on each run.
  lenses_.clear();
  props_.clear();
  triggers_.clear();
  const Palette& pal = Palettes()[seed_ % Palettes().size()];
  theme_ = Json::object();
  theme_["tileA"] = pal.tileA;
  theme_["tileB"] = pal.tileB;
  theme_["corner"] = pal.corner;
  theme_["wall"] = pal.wall;
  theme_["sky"] = pal.sky;
  theme_["pillar"] = pal.pillar;
  theme_["accent"] = pal.accent;
  theme_["goal"] = pal.goal;
  theme_["diamond"] = pal.diamond;
  theme_["crown"] = pal.crown;
  lineColour_ = pal.line;
  // Skies the track and the line stand out against (a margin over the rule's 20).
  std::vector<std::string> skies;
  for (const char* s : pal.skies) {
    // The smallest of the three differences decides, so a sky that is too close to either tile or
    // to the line is out, however well it stands off from the others.
    const double d = std::min({Colours::DeltaE(s, pal.tileA), Colours::DeltaE(s, pal.tileB),
                               Colours::DeltaE(s, pal.line)});
    if (d >= SightModel::kMinTrackContrast + 2) skies.push_back(s);
  }
  // Keeps the list from being empty, without which skies.size() - 1 below would wrap round to a
  // huge index.
  if (skies.empty()) skies.push_back(pal.sky);
  // Sections by energy: the quietest keep the level's sky, louder ones take the later skies.
  std::vector<SongSection> sections = song_.sections;
  std::vector<float> energies;
  for (const auto& s : sections) energies.push_back(s.energy);
  std::sort(energies.begin(), energies.end());
  static const char* const kAnimations[] = {"cubeGroup", "scaleGroup", "DropGroup", "flowerGroup"};
  int animation = 0;
  // The sky in force so far. It changes only when a fog lens is really placed, so if one section
  // has no room for its lens, the next section wanting that sky still asks for it.
  std::string lastSky = pal.sky;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SongSection& s = sections[i];
    if (!(s.end > s.start) || s.start >= endTime_ - 1) continue;
    // The share of sections that are strictly quieter, from 0 to 1; equal energies share a rank.
    // Energies 0.2, 0.5, 0.5, 0.9 rank 0, 1/3, 1/3, 1, and with four skies take indices 0, 1, 1,
    // 3. A lone section ranks 0, which avoids dividing by zero.
    const double rank = energies.size() > 1
                            ? double(std::lower_bound(energies.begin(), energies.end(), s.energy) -
                                     energies.begin()) /
                                  double(energies.size() - 1)
                            : 0.0;
    const std::size_t skyIndex = std::min(
        skies.size() - 1, static_cast<std::size_t>(std::lround(rank * double(skies.size() - 1))));
    const std::string sky = skies[skyIndex];
    // A lens may come up to half a second before its section starts, but not after the section's
    // end or within the last second before the level's end.
    const double lo = std::max(0.5, s.start - 0.5), hi = std::min(s.end, endTime_ - 1.0);
    if (sky != lastSky && i > 0) {
      const double t = ClearTime(s.start, kLensMargin, lo, hi);
      if (t > 0) {
        Json fog = Json::object();
        fog["type"] = "FogLens";
        // The distances match the fog that Write gives the level, so this lens changes the colour
        // alone. Change them in both places.
        fog["StartDis"] = 28;
        fog["EndDis"] = 90;
        fog["newColor"] = sky;
        fog["Duration"] = 2;
        lenses_.push_back({t, fog});
        lastSky = sky;
      }
    }
    // A louder section shakes the camera a little as it begins.
    if (rank >= 0.75 && i > 0) {
      // Aimed 0.1 s later than the fog lens, so that on a free straight the two don't fall on the
      // same moment.
      const double t = ClearTime(s.start + 0.1, kLensMargin, lo, hi);
      if (t > 0) {
        Json shake = Json::object();
        shake["type"] = "ShakeLens";
        shake["strength"] = 0.25;
        lenses_.push_back({t, shake});
      }
    }
    // A colour plate on a straight long enough for it and its corner plates' margins.
    if (rank >= 0.5) {
      // Steps through the section by quarter seconds and takes the first spot with enough straight
      // on both sides, then stops, so a section gets at most one plate.
      for (double t = std::max(lo, s.start); t < hi; t += 0.25) {
        if (GapBefore(t) >= 0.3 && GapAfter(t) >= 0.4 + 0.6) {
          Json plate = Json::object();
          plate["kind"] = "ChangColor";
          plate["newColor"] = pal.accent;
          plate["Duration"] = 1.0;
          props_.push_back({t, plate});
          break;
        }
      }
    }
    // A track animation beside a straight that runs on past all its pieces (they stand ahead
    // of the volume: a turn before the last would put them over the next straight).
    for (double t = std::max(lo, s.start); t < hi; t += 0.25) {
      // 6.0 + 6 * 1.6 is 15.6 units, which take 1.56 s at 10 units a second; with the 0.6 s added,
      // the straight must run on for 2.16 s.
      if (GapBefore(t) >= 0.3 && GapAfter(t) >= (6.0 + 6 * 1.6) / (kSpeed * 5) + 0.6) {
        Json trig = Json::object();
        // The counter moves on only when a trigger is placed, so the four kinds follow one another
        // in turn even when sections without room are passed over.
        trig["kind"] = kAnimations[animation++ % 4];
        // The far side from the camera: pieces never stand between it and the line.
        trig["side"] = HeadingAt(t) == 0 ? 1 : -1;
        trig["count"] = 6;
        triggers_.push_back({t, trig});
        break;
      }
    }
  }
}

// Between two turns equally far from t, the earlier one goes. Erasing leaves the rest in order, as
// the binary searches require.
void AnalysisScript::RemoveNearestTurn(double t) {
  if (turns_.empty()) return;
  auto best = std::min_element(turns_.begin(), turns_.end(), [t](double a, double b) {
    return std::fabs(a - t) < std::fabs(b - t);
  });
  turns_.erase(best);
}

// Returns true when something was taken out and the script is worth writing again, false when
// nothing could be done. Each true leaves either fewer turns or the same turns with one item
// fewer, so calling it repeatedly comes to an end.
bool AnalysisScript::Mend(const ScriptError& refusal) {
  const double at = refusal.at();
  switch (refusal.subject()) {
    case Subject::Turn:
    case Subject::Checkpoint: {
      // Holds the minimum of four turns that the constructor demands.
      if (turns_.size() <= 4) return false;
      RemoveNearestTurn(at);
      notes.push_back("dropped the turn nearest " + Fixed(at, 2) + " s: " + refusal.what());
      // Everything placed in the gaps is placed again around the turns that are left.
      PlaceEnd();
      PlaceCheckpoints();
      PlacePickups();
      DressSections();
      return true;
    }
    case Subject::Prop:
    case Subject::Lens: {
      // The item is found by its time alone, whichever of the two subjects was named. The lists
      // are tried in this order and the first match is dropped, so one call removes at most one
      // item.
      for (auto* list : {&props_, &lenses_, &triggers_}) {
        auto it = std::min_element(list->begin(), list->end(), [at](const Item& a, const Item& b) {
          return std::fabs(a.time - at) < std::fabs(b.time - at);
        });
        if (it != list->end() && std::fabs(it->time - at) < 1e-6) {
          // Props and triggers name themselves under "kind", lenses under "type". The note has to
          // be made before the erase, which invalidates the iterator.
          notes.push_back("left out the " + it->body.value("kind", it->body.value("type", "")) +
                          " at " + Fixed(at, 2) + " s: " + refusal.what());
          list->erase(it);
          return true;
        }
      }
      return false;
    }
    case Subject::Script:
      return false;
  }
  return false;
}

// The units differ by field: checkpoints are whole milliseconds (12.3456 s becomes 12346), turns
// and the timed items are seconds, and the end, goal, diamonds and crowns are beat positions from
// clock_.
Json AnalysisScript::Write() const {
  Json s = Json::object();
  s["name"] = levelName_;
  s["levelId"] = 100;  // not a shipped level: no guide, and its own scenery seed below
  s["song"] = songName_;
  s["speed"] = kSpeed;
  s["offset"] = 0;
  s["seed"] = seed_;
  s["lineColor"] = lineColour_;
  Json cps = Json::array();
  for (const double t : checkpoints_) cps.push_back(std::lround(t * 1000));
  s["checkpoints"] = cps;
  Json turns = Json::array();
  for (const double t : turns_) turns.push_back(Json{{"time", t}});
  s["turns"] = turns;
  s["endBeat"] = clock_.BeatAt(endTime_);
  s["goalBeat"] = clock_.BeatAt(goalTime_);
  Json dia = Json::array(), crowns = Json::array();
  for (const double t : diamonds_) dia.push_back(clock_.BeatAt(t));
  for (const double t : crowns_) crowns.push_back(clock_.BeatAt(t));
  s["diamonds"] = dia;
  s["crowns"] = crowns;
  s["theme"] = theme_;
  s["fog"] = Json{{"start", 28}, {"end", 90}, {"color", theme_["sky"]}};
  s["camera"] = Json{
      {"rotate", Json::array({45, 45, 0})}, {"distance", 26}, {"fov", 50}, {"followSpeed", 2.5}};
  // Flattens an item into one object, its time beside the fields of its body. The body is copied
  // second, so a "time" key in it would replace the item's own.
  const auto timed = [](const std::vector<Item>& items) {
    Json out = Json::array();
    for (const Item& i : items) {
      Json o = Json::object();
      o["time"] = i.time;
      for (auto it = i.body.begin(); it != i.body.end(); ++it) o[it.key()] = it.value();
      out.push_back(o);
    }
    return out;
  };
  s["lenses"] = timed(lenses_);
  s["triggers"] = timed(triggers_);
  s["props"] = timed(props_);
  return s;
}

Json AnalysisScript::SongMeta() const {
  const std::vector<double>& b = song_.beats;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < b.size(); ++i) gaps.push_back(b[i] - b[i - 1]);
  // The median gap gives the tempo, so a missed beat doesn't distort it: gaps of 0.5, 0.5, 0.5 and
  // 1.0 s give 120 bpm, where their mean would give 96. nth_element is enough because only the
  // middle value is read.
  std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
  const double spb = gaps[gaps.size() / 2];
  Json m = Json::object();
  m["title"] = song_.title;
  m["artist"] = song_.artist;
  m["digest"] = song_.digest;
  m["bpm"] = Round(60.0 / spb, 2);
  m["secondsPerBeat"] = spb;
  m["firstBeatSeconds"] = b.front();
  m["beatCount"] = b.size();
  m["lastBeatSeconds"] = b.back();
  m["lengthSeconds"] = song_.duration;
  m["sampleRate"] = song_.sampleRate;
  m["beats"] = b;
  // Indices into the cleaned beats written just above, not into the list the analysis delivered.
  m["downbeats"] = song_.downbeats;
  Json sections = Json::array();
  for (const auto& s : song_.sections)
    sections.push_back(Json{{"start", s.start}, {"end", s.end}, {"energy", s.energy}});
  m["sections"] = sections;
  m["loudness"] = Json{
      {"song", Json{{"integratedLufs", song_.loudnessLufs}, {"truePeakDbtp", song_.truePeakDb}}}};
  m["difficulty"] = Name(difficulty_);
  return m;
}

}  // namespace vireon::levelgen
