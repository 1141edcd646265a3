#pragma once
// A song as the renderer sees it: header values, tracks (one MIDI channel each) and every note
// at an absolute tick. Built by SongParser from our note format.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vireon::songgen {

/// One instrument line of a song; owns a MIDI channel.
struct TrackInfo {
  std::string name;
  int channel = 0;     ///< MIDI channel 0..15 (9 for drums)
  int program = 0;     ///< General MIDI program 0..127 (ignored for drums)
  bool drums = false;  ///< percussion kit on channel 9
  int volume = 100;    ///< CC 7, 0..127
  int pan = 64;        ///< CC 10, 0 left .. 127 right
  int reverb = 40;     ///< CC 91
  int chorus = 0;      ///< CC 93
  int velocity = 90;   ///< default note velocity 1..127
  double gate = 0.9;   ///< sounding fraction of a note's written length
};

struct NoteEvent {
  int64_t tick = 0;    ///< onset, ticks from the start of the file (lead-in included)
  int64_t length = 0;  ///< sounding length in ticks (> 0)
  int channel = 0;
  int key = 60;
  int velocity = 90;
};

/// A named stretch of the play list, in beats from the first beat.
struct Section {
  std::string name;
  int64_t firstBeat = 0;
  int64_t beats = 0;
};

struct Song {
  static constexpr int kTicksPerBeat = 480;

  std::string title, composer, year, source;
  double bpm = 120;             ///< beats per minute as written
  int usPerBeat = 500000;       ///< MIDI tempo actually used (microseconds per beat)
  int beatsPerBar = 4;          ///< the beat is a quarter note
  int64_t leadTicks = 0;        ///< silence before the first beat
  double tailSeconds = 3;       ///< ring-out after the last bar
  double fadeOutSeconds = 1.5;  ///< fade at the very end of the audio
  double peakDb = -1;           ///< level the loudest sample is brought to, dBFS
  int previewFirstBar = -1;     ///< loop excerpt, first bar counted from 0; -1: none
  int previewBars = 0;
  int64_t beatCount = 0;  ///< beats of music from the first beat to the end of the last bar
  std::vector<TrackInfo> tracks;
  std::vector<NoteEvent> notes;
  std::vector<Section> sections;
  /// MIDI tempo of each beat of music (microseconds), when `tempo` or `rubato` moved it; empty
  /// while every beat lasts `usPerBeat`.
  std::vector<int> beatUs;

  /// Seconds per beat at the start (the whole song when the tempo never moves).
  double SecondsPerBeat() const { return usPerBeat / 1e6; }
  /// Seconds from the start of the audio to beat 0 (a downbeat).
  double FirstBeatSeconds() const { return double(leadTicks) / kTicksPerBeat * SecondsPerBeat(); }
  /// Seconds from the start of the audio to `beat` (fractional; negative in the lead-in, past
  /// the music at the last beat's tempo).
  double BeatSeconds(double beat) const {
    if (beatUs.empty() || beat <= 0) return FirstBeatSeconds() + beat * SecondsPerBeat();
    double t = FirstBeatSeconds();
    size_t whole = 0;
    for (; whole < beatUs.size() && double(whole + 1) <= beat; ++whole) t += beatUs[whole] / 1e6;
    const int us = whole < beatUs.size() ? beatUs[whole] : beatUs.back();
    return t + (beat - double(whole)) * us / 1e6;
  }
  /// Seconds from the start of the audio to a MIDI tick.
  double TickSeconds(int64_t tick) const {
    return BeatSeconds(double(tick - leadTicks) / kTicksPerBeat);
  }
  /// The tick sounding at `seconds` (rounded), the inverse of TickSeconds.
  int64_t SecondsTick(double seconds) const {
    if (beatUs.empty()) return std::llround(seconds / SecondsPerBeat() * kTicksPerBeat);
    double lo = -double(leadTicks), hi = double(beatCount + 1) * kTicksPerBeat;
    while (BeatSeconds(hi / kTicksPerBeat) < seconds) hi *= 2;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (BeatSeconds(mid / kTicksPerBeat) < seconds ? lo : hi) = mid;
    }
    return leadTicks + std::llround(0.5 * (lo + hi));
  }
  /// Seconds of one bar at the start.
  double BarSeconds() const { return beatsPerBar * SecondsPerBeat(); }
  /// Seconds from the start of the audio to the preview excerpt (when previewFirstBar >= 0).
  double PreviewStartSeconds() const {
    return beatUs.empty() ? FirstBeatSeconds() + previewFirstBar * BarSeconds()
                          : BeatSeconds(double(previewFirstBar) * beatsPerBar);
  }
  /// Seconds of the preview excerpt.
  double PreviewLengthSeconds() const {
    return beatUs.empty() ? previewBars * BarSeconds()
                          : BeatSeconds(double(previewFirstBar + previewBars) * beatsPerBar) -
                                PreviewStartSeconds();
  }
  /// Seconds of audio, tail included, before rounding to whole samples.
  double LengthSeconds() const {
    return (beatUs.empty() ? FirstBeatSeconds() + double(beatCount) * SecondsPerBeat()
                           : BeatSeconds(double(beatCount))) +
           tailSeconds;
  }
};

}  // namespace vireon::songgen
