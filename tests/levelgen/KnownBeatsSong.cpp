/*
 * Turns a note file into an analysis without touching audio. Beat lengths are computed first, then
 * summed into beat times, and every later result (onsets, duration, sections) is read off those
 * two arrays. Onsets must be in place before sections, whose energy is summed from them. A failed
 * parse returns before `out` is changed.
 */
#include "KnownBeatsSong.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/songgen/SongParser.h"

bool KnownBeatsAnalysis(const std::filesystem::path& file, const TempoMap& tempo,
                        vireon::SongAnalysis& out, std::string& error) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  const auto song = vireon::songgen::SongParser::Parse(text.str(), error);
  if (!song) return false;
  const double spb = song->SecondsPerBeat();
  const std::int64_t beats = song->beatCount;
  // Beat lengths under the tempo map, then the beat times.
  std::vector<double> length(std::size_t(beats) + 1);
  for (std::int64_t k = 0; k <= beats; ++k) {
    double f = 1.0;
    // The last matching entry wins, so `changes` must be in ascending beat order; factors replace
    // one another, they do not multiply.
    for (const auto& [from, factor] : tempo.changes)
      if (k >= from) f = factor;
    const double swing = tempo.rubato * std::sin(2 * M_PI * double(k) / tempo.rubatoBeats);
    length[std::size_t(k)] = spb * f * (1 + swing);
  }
  if (tempo.keepLength) {
    double total = 0;
    for (std::int64_t k = 0; k < beats; ++k) total += length[std::size_t(k)];
    // Four beats of 0.5 s with factors 1, 1, 0.5, 0.5 total 1.5 s; scaling by 2/1.5 restores 2 s
    // and keeps the proportions.
    for (auto& l : length) l *= double(beats) * spb / total;
  }
  std::vector<double> at(std::size_t(beats) + 1);
  at[0] = song->FirstBeatSeconds();
  for (std::int64_t k = 1; k <= beats; ++k)
    at[std::size_t(k)] = at[std::size_t(k - 1)] + length[std::size_t(k - 1)];
  const auto timeOf = [&](std::int64_t tick) {
    const double b = double(tick - song->leadTicks) / vireon::songgen::Song::kTicksPerBeat;
    // Lead-in ticks keep the written tempo, untouched by the map.
    if (b <= 0) return song->FirstBeatSeconds() + b * spb;
    // Ticks past the end extrapolate with the last beat's length.
    const std::int64_t k = std::min<std::int64_t>(beats - 1, std::int64_t(std::floor(b)));
    return at[std::size_t(k)] + (b - double(k)) * length[std::size_t(k)];
  };
  out = {};
  out.title = song->title;
  out.artist = song->composer;
  out.digest = "known-" + file.stem().string();
  out.sampleRate = 44100;
  for (std::int64_t k = 0; k < beats; ++k) {
    out.beats.push_back(at[std::size_t(k)]);
    // Downbeats are beat indices, not times.
    if (k % song->beatsPerBar == 0) out.downbeats.push_back(int(k));
  }
  // An onset where notes start; its strength is how much starts there (velocity summed).
  std::map<std::int64_t, double> starts;
  // Keying by tick merges a chord into one onset and keeps onsets in time order.
  for (const auto& n : song->notes) starts[n.tick] += n.velocity / 127.0;
  double strongest = 0;
  for (const auto& [tick, s] : starts) strongest = std::max(strongest, s);
  for (const auto& [tick, s] : starts) out.onsets.push_back({timeOf(tick), float(s / strongest)});
  out.duration = at[std::size_t(beats)] + song->tailSeconds;
  // Sections as the score names them, by how many notes start in each beat of them.
  double busiest = 0;
  for (const auto& s : song->sections) {
    const double t0 = at[std::size_t(std::clamp<std::int64_t>(s.firstBeat, 0, beats))];
    const double t1 = at[std::size_t(std::clamp<std::int64_t>(s.firstBeat + s.beats, 0, beats))];
    double count = 0;
    // Half-open, so an onset on a boundary counts only for the later section.
    for (const auto& o : out.onsets)
      if (o.time >= t0 && o.time < t1) count += o.strength;
    const double e = s.beats > 0 ? count / double(s.beats) : 0;
    busiest = std::max(busiest, e);
    out.sections.push_back({t0, t1, float(e)});
  }
  // Needs a second pass, since `busiest` is known only after all sections.
  for (auto& s : out.sections) s.energy = busiest > 0 ? float(s.energy / busiest) : 0.f;
  out.loudnessLufs = -16;
  out.truePeakDb = -1;
  return true;
}
