/*
 * Turns a song into the bytes of a MIDI file in memory. Write collects events at absolute ticks,
 * first the tempo and then each track's settings and notes, and PutTrack sorts each list, converts
 * ticks to gaps and wraps them in a chunk. All chunks are given the same end tick, which covers
 * lead-in, music and tail.
 */
#include "tools/songgen/MidiWriter.h"

#include <algorithm>
#include <cmath>

namespace vireon::songgen {
namespace {

struct Event {
  int64_t tick;
  int order;  // at one tick: setup, then note-offs, then note-ons
  std::vector<uint8_t> bytes;
};

// Seven bits per byte, high group first, with the top bit set on all but the last: 480 becomes
// 0x83 0x60. Ten bytes hold any 64-bit value.
void PutVarLen(std::vector<uint8_t>& out, uint64_t v) {
  uint8_t buf[10];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n) out.push_back(buf[--n]);
}

void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutTrack(std::vector<uint8_t>& file, std::vector<Event> events, int64_t endTick) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    // Deltas are unsigned, so ticks must ascend. The sort is stable: events equal in tick and
    // order keep the sequence they were added in.
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> body;
  int64_t last = 0;
  for (const auto& e : events) {
    PutVarLen(body, uint64_t(e.tick - last));
    last = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // An event past the end tick gives a gap of 0 rather than a negative one.
  PutVarLen(body, uint64_t(std::max<int64_t>(0, endTick - last)));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBE(file, uint32_t(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> MidiWriter::Write(const Song& song) {
  const double lastBeatSeconds =
      song.beatUs.empty() ? song.SecondsPerBeat() : song.beatUs.back() / 1e6;
  // The tail plays at the last beat's tempo: 3 s at 0.5 s per beat is 6 beats, or 2880 ticks.
  const int64_t tailTicks = std::llround(song.tailSeconds / lastBeatSeconds * Song::kTicksPerBeat);
  const int64_t endTick = song.leadTicks + song.beatCount * Song::kTicksPerBeat + tailTicks;

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
  PutBE(file, 6, 4);
  PutBE(file, 1, 2);
  PutBE(file, uint32_t(song.tracks.size() + 1), 2);
  PutBE(file, Song::kTicksPerBeat, 2);

  std::vector<Event> tempo;
  uint32_t us = uint32_t(song.usPerBeat);
  tempo.push_back({0, 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}});
  tempo.push_back({0, 0, {0xFF, 0x58, 0x04, uint8_t(song.beatsPerBar), 2, 24, 8}});
  // A moving tempo: one tempo event on every beat of music.
  for (size_t b = 0; b < song.beatUs.size(); ++b) {
    const uint32_t u = uint32_t(song.beatUs[b]);
    // Without a lead-in, beat 0 shares tick 0 with the opening tempo and, being added later, takes
    // effect over it.
    tempo.push_back({song.leadTicks + int64_t(b) * Song::kTicksPerBeat,
                     0,
                     {0xFF, 0x51, 0x03, uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)}});
  }
  PutTrack(file, std::move(tempo), endTick);

  for (const TrackInfo& t : song.tracks) {
    std::vector<Event> ev;
    uint8_t ch = uint8_t(t.channel);
    if (!t.drums) ev.push_back({0, 0, {uint8_t(0xC0 | ch), uint8_t(t.program)}});
    ev.push_back({0, 0, {uint8_t(0xB0 | ch), 7, uint8_t(t.volume)}});
    ev.push_back({0, 0, {uint8_t(0xB0 | ch), 10, uint8_t(t.pan)}});
    ev.push_back({0, 0, {uint8_t(0xB0 | ch), 91, uint8_t(t.reverb)}});
    ev.push_back({0, 0, {uint8_t(0xB0 | ch), 93, uint8_t(t.chorus)}});
    for (const NoteEvent& n : song.notes) {
      if (n.channel != t.channel) continue;
      ev.push_back({n.tick, 2, {uint8_t(0x90 | ch), uint8_t(n.key), uint8_t(n.velocity)}});
      // Order 1 puts this before a note-on at the same tick, so a repeated key is released and
      // then struck again, not cut off as it starts.
      ev.push_back({n.tick + n.length, 1, {uint8_t(0x80 | ch), uint8_t(n.key), 0}});
    }
    PutTrack(file, std::move(ev), endTick);
  }
  return file;
}

}  // namespace vireon::songgen
