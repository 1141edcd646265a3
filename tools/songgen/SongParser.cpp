/*
 * Reads the song text line by line, filling a Song directly and stopping at the first ParseError,
 * which Parse turns into a message with the line number. Header lines set song fields and declare
 * tracks; a pattern block collects notes in beats under a name; play lines copy those notes to
 * absolute ticks at the song's current end and record one tempo per beat. Hits are kept aside
 * until Finish, when the lead-in and the length are known. The order of lines matters: tempo,
 * meter, lead and tracks must stand before the first play, and a pattern must be closed before it
 * is played.
 */
#include "tools/songgen/SongParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace vireon::songgen {
namespace {

// Slack in beats for lengths summed from fractions: ten steps of 0.1 add up to 0.9999999999999999,
// which must still count as a whole beat.
constexpr double kEps = 1e-6;

// Carries no line number. Parse takes that from line() when it catches the error, so code that
// finds a problem belonging to an earlier line must set line_ before throwing.
struct ParseError {
  std::string message;
};

std::vector<std::string> SplitWords(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Also drops '\r', because Parse splits at '\n' alone and a CRLF text would otherwise leave it on
// the last word. The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

double ParseNumber(std::string_view s, const char* what) {
  // Durations may be written as fractions ("1/3" for a triplet eighth).
  auto slash = s.find('/');
  // Splits at the first slash and reads both sides the same way, so "1/2/4" is 1 / (2/4) = 2.
  if (slash != std::string_view::npos) {
    double a = ParseNumber(s.substr(0, slash), what), b = ParseNumber(s.substr(slash + 1), what);
    if (b == 0) throw ParseError{std::string("zero denominator in ") + what};
    return a / b;
  }
  std::string tmp(s);
  if (!tmp.empty() && tmp[0] == '.') tmp = "0" + tmp;
  // strtod stops at the first character it cannot use, so the number counts only if it ran to the
  // end: "1x" is refused. The finite check turns away "inf", "nan" and values too large for a
  // double.
  char* end = nullptr;
  double v = std::strtod(tmp.c_str(), &end);
  if (tmp.empty() || end != tmp.c_str() + tmp.size() || !std::isfinite(v))
    throw ParseError{std::string("bad ") + what + " '" + std::string(s) + "'"};
  return v;
}

// Both bounds are included. from_chars accepts neither leading spaces nor a '+', which is why Play
// strips the plus of a transposition before calling; a number too large for int comes back as an
// error code and is refused like any other.
int ParseInt(std::string_view s, const char* what, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
    throw ParseError{std::string("bad ") + what + " '" + std::string(s) + "' (" +
                     std::to_string(lo) + ".." + std::to_string(hi) + ")"};
  return v;
}

// Notes of one track inside one pattern, positions in beats from the pattern start.
struct PatternNote {
  // length is the written duration and gate the part of it that sounds; they stay apart until Play
  // multiplies them. A note of 1 beat with gate 0.9 sounds for 0.9 beat, while the next one still
  // starts a full beat later.
  double beat = 0, length = 0, gate = 0.9;
  int key = 60, velocity = 90;
};

// Lives as long as one pattern: the sticky values carry over from one line of a track to its next,
// and begin again at 1 beat and the track's own velocity in the next pattern.
struct PatternTrack {
  std::vector<PatternNote> notes;
  double length = 0;    // beats written so far
  double duration = 1;  // sticky duration
  int velocity = -1;    // sticky velocity, -1: the track's default
};

struct Pattern {
  std::string name;
  int line = 0;
  std::map<int, PatternTrack> tracks;  // by track index
  double length = 0;
};

// Keeps the state that outlasts a line. It writes into the caller's Song as it goes, so after a
// throw that Song is half filled and must be dropped, as Parse does.
class Parser {
 public:
  explicit Parser(Song& song) : song_(song) {}

  void Line(int number, std::string_view raw) {
    line_ = number;
    auto hash = raw.find('#');
    // '#' is also a sharp; a comment starts only at line start or after a space.
    while (hash != std::string_view::npos && hash > 0 && raw[hash - 1] != ' ' &&
           raw[hash - 1] != '\t')
      hash = raw.find('#', hash + 1);
    // Without a comment hash is npos and the whole line stays. In "f#4 # high" the first '#'
    // follows a letter and is passed over, the second follows a space and cuts the text.
    std::string_view text = Trim(raw.substr(0, hash));
    if (text.empty()) return;
    // Inside a pattern every line with text except "end" is read as notes, so header keywords mean
    // nothing until the block is closed.
    if (pattern_) {
      if (text == "end") {
        FinishPattern();
      } else {
        PatternLine(text);
      }
      return;
    }
    auto sp = text.find_first_of(" \t");
    std::string key(text.substr(0, sp));
    std::string_view rest =
        sp == std::string_view::npos ? std::string_view{} : Trim(text.substr(sp));
    // rest keeps the inner spacing, which a title needs; words is the same text cut up for the
    // keywords that take values.
    auto words = SplitWords(rest);
    auto need = [&](size_t n) {
      if (words.size() != n) throw ParseError{key + " takes " + std::to_string(n) + " value(s)"};
    };
    if (key == "title")
      song_.title = rest;
    else if (key == "composer")
      song_.composer = rest;
    else if (key == "year")
      song_.year = rest;
    else if (key == "source")
      song_.source = rest;
    else if (key == "bpm") {
      need(1);
      // The first play has already turned the lead into ticks and begun the beat map with this
      // tempo, so a later change would disagree with both. Changes during the music go through the
      // tempo keyword.
      if (started_) throw ParseError{"bpm must come before the play list"};
      song_.bpm = ParseNumber(words[0], "bpm");
      if (song_.bpm < 20 || song_.bpm > 400) throw ParseError{"bpm out of range 20..400"};
      // Whole microseconds: 120 bpm gives 500000, 90 bpm gives 666667.
      song_.usPerBeat = int(std::lround(60e6 / song_.bpm));
      bpm_ = song_.bpm;
    } else if (key == "meter") {
      need(1);
      if (started_) throw ParseError{"meter must come before the play list"};
      song_.beatsPerBar = ParseInt(words[0], "meter", 1, 16);
    } else if (key == "lead") {
      need(1);
      if (started_) throw ParseError{"lead must come before the play list"};
      leadSeconds_ = ParseNumber(words[0], "lead");
      if (leadSeconds_ < 0 || leadSeconds_ > 10) throw ParseError{"lead out of range 0..10 s"};
    } else if (key == "tail") {
      need(1);
      song_.tailSeconds = ParseNumber(words[0], "tail");
      if (song_.tailSeconds < 0 || song_.tailSeconds > 30)
        throw ParseError{"tail out of range 0..30 s"};
    } else if (key == "fadeout") {
      need(1);
      song_.fadeOutSeconds = ParseNumber(words[0], "fadeout");
      if (song_.fadeOutSeconds < 0 || song_.fadeOutSeconds > 30)
        throw ParseError{"fadeout out of range 0..30 s"};
    } else if (key == "level") {
      need(1);
      song_.peakDb = ParseNumber(words[0], "level");
      if (song_.peakDb < -40 || song_.peakDb > 0)
        throw ParseError{"level out of range -40..0 dBFS"};
    } else if (key == "preview") {
      need(2);
      // Bars count from 0. Whether the range fits the music can't be told before all play lines
      // are read, so Finish checks it.
      song_.previewFirstBar = ParseInt(words[0], "preview bar", 0, 10000);
      song_.previewBars = ParseInt(words[1], "preview length", 1, 1000);
    } else if (key == "track") {
      Track(words);
    } else if (key == "pattern") {
      need(1);
      if (patterns_.count(words[0])) throw ParseError{"pattern '" + words[0] + "' defined twice"};
      // The opening line is kept so that Finish can point at it if the block is never closed.
      pattern_ = Pattern{words[0], line_, {}, 0};
    } else if (key == "play") {
      for (const auto& w : words) Play(w);
    } else if (key == "hits") {
      Hits(words);
    } else if (key == "tempo") {
      Tempo(words);
    } else if (key == "rubato") {
      Rubato(words);
    } else {
      throw ParseError{"unknown keyword '" + key + "'"};
    }
  }

  // Must run after the last line, since hits and the preview are checked against the final beat
  // count and hits are shifted by the lead-in that the first play fixed.
  void Finish() {
    if (pattern_) {
      line_ = pattern_->line;
      throw ParseError{"pattern '" + pattern_->name + "' has no 'end'"};
    }
    if (song_.beatCount == 0) throw ParseError{"nothing to play (no 'play' line)"};
    // The map is built during every play, also before the first tempo or rubato line, so its index
    // is the beat number. A steady song leaves it out, and the renderer takes an empty beatUs as
    // one constant tempo.
    if (moved_) song_.beatUs = beatUs_;
    for (const Hit& h : hits_) {
      // Only the start is checked: in 16 beats of music a hit at 15.5 is accepted and one at 16
      // refused, and its sound may run past the end.
      if (h.beat >= double(song_.beatCount) - kEps) {
        line_ = h.line;
        std::ostringstream m;
        m << "hit at beat " << h.beat << " is past the music (" << song_.beatCount << " beats)";
        throw ParseError{m.str()};
      }
      const int64_t on = song_.leadTicks + std::llround(h.beat * Song::kTicksPerBeat);
      song_.notes.push_back(NoteEvent{on, h.length, h.channel, h.key, h.velocity});
    }
    if (song_.previewFirstBar >= 0) {
      int64_t bars = song_.beatCount / song_.beatsPerBar;
      // With 32 beats in 4/4 there are 8 bars, so a preview from bar 6 for 2 bars just fits and
      // one from bar 7 does not.
      if (song_.previewFirstBar + song_.previewBars > bars)
        throw ParseError{"preview runs past the last bar (" + std::to_string(bars) + " bars)"};
    }
  }

  int line() const { return line_; }

 private:
  // Reads a name and then options: "drums" stands alone, the others take the following word as
  // their value.
  void Track(const std::vector<std::string>& w) {
    if (w.empty()) throw ParseError{"track needs a name"};
    if (started_) throw ParseError{"tracks must be declared before the play list"};
    TrackInfo t;
    t.name = w[0];
    if (trackIndex_.count(t.name)) throw ParseError{"track '" + t.name + "' declared twice"};
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string& k = w[i];
      if (k == "drums") {
        t.drums = true;
        continue;
      }
      if (i + 1 >= w.size()) throw ParseError{"track option '" + k + "' needs a value"};
      // Steps over the value too, so the loop goes on with the next option.
      const std::string& v = w[++i];
      if (k == "program")
        t.program = ParseInt(v, "program", 0, 127);
      else if (k == "vol")
        t.volume = ParseInt(v, "vol", 0, 127);
      else if (k == "pan")
        t.pan = ParseInt(v, "pan", 0, 127);
      else if (k == "reverb")
        t.reverb = ParseInt(v, "reverb", 0, 127);
      else if (k == "chorus")
        t.chorus = ParseInt(v, "chorus", 0, 127);
      else if (k == "vel")
        t.velocity = ParseInt(v, "vel", 1, 127);
      else if (k == "gate") {
        t.gate = ParseNumber(v, "gate");
        if (t.gate <= 0 || t.gate > 1) throw ParseError{"gate must be in (0, 1]"};
      } else
        throw ParseError{"unknown track option '" + k + "'"};
    }
    if (t.drums) {
      // Channel 9 counted from 0 is the General MIDI percussion channel, so all drum tracks share
      // it.
      t.channel = 9;
    } else {
      // Melodic tracks get 0 to 8 and then 10 to 15. The tenth one skips to 10, and a sixteenth
      // finds nothing left.
      if (nextChannel_ == 9) ++nextChannel_;
      if (nextChannel_ > 15) throw ParseError{"too many melodic tracks (15 at most)"};
      t.channel = nextChannel_++;
    }
    // Taken before push_back, so the present size is the index the new track will have.
    trackIndex_[t.name] = int(song_.tracks.size());
    song_.tracks.push_back(t);
  }

  // Reads "track: notes" or "track*N: notes" and appends to whatever the track already has in this
  // pattern, so a long part can be spread over several lines.
  void PatternLine(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos) throw ParseError{"expected 'track: notes' or 'end'"};
    std::string head(Trim(text.substr(0, colon)));
    int repeat = 1;
    if (auto star = head.find('*'); star != std::string::npos) {
      repeat = ParseInt(std::string_view(head).substr(star + 1), "repeat count", 1, 1000);
      head = std::string(Trim(std::string_view(head).substr(0, star)));
    }
    auto it = trackIndex_.find(head);
    if (it == trackIndex_.end()) throw ParseError{"unknown track '" + head + "'"};
    const TrackInfo& info = song_.tracks[it->second];
    // Creates the track's entry at its first mention. A line with no notes after the colon still
    // does so, and FinishPattern then refuses a track of 0 beats beside longer ones.
    PatternTrack& pt = pattern_->tracks[it->second];
    auto words = SplitWords(text.substr(colon + 1));
    // Repeats run the words again instead of copying notes, so sticky values carry into the next
    // pass: "c4 d4:1/2" twice in a fresh track lasts 1 + 1/2 + 1/2 + 1/2 beats.
    for (int r = 0; r < repeat; ++r) {
      double lineStart = pt.length;
      for (const auto& w : words) Token(w, info, pt, lineStart);
    }
  }

  void Token(const std::string& w, const TrackInfo& info, PatternTrack& pt, double lineStart) {
    if (w == "|") {
      // A bar line adds nothing, it only checks. It counts from the start of this pass of the
      // line: in 4/4 it passes after 8 beats and fails after 3.5, which is 0.875 bar.
      double pos = pt.length - lineStart;
      double bars = pos / song_.beatsPerBar;
      if (std::fabs(bars - std::round(bars)) > kEps) {
        std::ostringstream m;
        m << "bar line at beat " << pos << " of the line is not on a bar (" << song_.beatsPerBar
          << " beats a bar)";
        throw ParseError{m.str()};
      }
      return;
    }
    // A lone "!100" changes the velocity from here on, while "c4!100" changes that note alone.
    // SplitWords gives no empty words, so w[0] exists.
    if (w[0] == '!') {
      pt.velocity = ParseInt(std::string_view(w).substr(1), "velocity", 1, 127);
      return;
    }
    // pitch[+pitch...][:duration][!velocity][~|']
    std::string_view s = w;
    // The suffixes are peeled off from the right, so they must be written as duration, velocity,
    // then gate mark: "c4:1/2!100~". The mark replaces the track's gate for this word only.
    double gate = info.gate;
    if (s.back() == '~') {
      gate = 1.0;
      s.remove_suffix(1);
    } else if (s.back() == '\'') {
      gate = 0.45;
      s.remove_suffix(1);
    }
    // The word's own velocity wins, then the sticky one, then the track's. Valid velocities start
    // at 1, so a positive value means that one was set.
    int velocity = pt.velocity > 0 ? pt.velocity : info.velocity;
    if (auto bang = s.find('!'); bang != std::string_view::npos) {
      velocity = ParseInt(s.substr(bang + 1), "velocity", 1, 127);
      s = s.substr(0, bang);
    }
    if (auto c = s.find(':'); c != std::string_view::npos) {
      // Kept for the words that follow, even when it stands on a rest: after "r:2" the next plain
      // note lasts 2 beats as well.
      pt.duration = ParseNumber(s.substr(c + 1), "duration");
      if (pt.duration <= 0 || pt.duration > 64)
        throw ParseError{"duration out of range in '" + w + "'"};
      s = s.substr(0, c);
    }
    if (s != "r") {
      size_t start = 0;
      // The parts of a chord share one start and one duration. Running up to and including the end
      // means "c4+" yields an empty last name, which is refused as a bad pitch.
      while (start <= s.size()) {
        size_t plus = s.find('+', start);
        std::string_view name =
            s.substr(start, plus == std::string_view::npos ? s.npos : plus - start);
        std::optional<int> key =
            info.drums ? SongParser::DrumKey(name) : SongParser::PitchKey(name);
        if (!key) {
          throw ParseError{std::string(info.drums ? "unknown drum '" : "bad pitch '") +
                           std::string(name) + "' in '" + w + "'"};
        }
        pt.notes.push_back(PatternNote{pt.length, pt.duration, gate, *key, velocity});
        if (plus == std::string_view::npos) break;
        start = plus + 1;
      }
    }
    // Moves on by the full duration, once per chord or rest; the gate shortens the sound and not
    // the step.
    pt.length += pt.duration;
  }

  // Closes the block, so the next line is read as a header line again, and stores the pattern only
  // if all its tracks agree in length.
  void FinishPattern() {
    Pattern p = std::move(*pattern_);
    pattern_.reset();
    // The longest track sets the length and the others must match it: with one of 4 beats, another
    // of 3.5 is an error naming the short track.
    for (auto& [index, t] : p.tracks) p.length = std::max(p.length, t.length);
    for (auto& [index, t] : p.tracks) {
      if (std::fabs(t.length - p.length) > kEps) {
        std::ostringstream m;
        m << "pattern '" << p.name << "': track '" << song_.tracks[index].name << "' lasts "
          << t.length << " beats, the pattern " << p.length;
        throw ParseError{m.str()};
      }
    }
    // Whole bars also mean a whole number of beats, which Play relies on when it rounds the length
    // and starts the next pattern on a beat. The first test refuses an empty pattern, whose 0 bars
    // would pass as whole.
    double bars = p.length / song_.beatsPerBar;
    if (p.length < kEps || std::fabs(bars - std::round(bars)) > kEps) {
      std::ostringstream m;
      m << "pattern '" << p.name << "' lasts " << p.length << " beats, not whole bars";
      throw ParseError{m.str()};
    }
    patterns_[p.name] = std::move(p);
  }

  // hits TRACK SOUND[:DURATION][!VELOCITY] BEAT...: one note at each beat counted from beat 0,
  // over whatever the patterns play there. A BEAT is a number or a run FROM..TO/EVERY (TO left
  // out), as the level scripts write their turns.
  void Hits(const std::vector<std::string>& words) {
    if (words.size() < 3) throw ParseError{"hits takes a track, a sound and at least one beat"};
    auto it = trackIndex_.find(words[0]);
    if (it == trackIndex_.end()) throw ParseError{"unknown track '" + words[0] + "'"};
    const TrackInfo& info = song_.tracks[it->second];
    std::string_view s = words[1];
    // Starts from the track's velocity and half a beat; the sticky values of patterns play no part
    // here.
    int velocity = info.velocity;
    double duration = 0.5;
    if (auto bang = s.find('!'); bang != std::string_view::npos) {
      velocity = ParseInt(s.substr(bang + 1), "velocity", 1, 127);
      s = s.substr(0, bang);
    }
    if (auto c = s.find(':'); c != std::string_view::npos) {
      duration = ParseNumber(s.substr(c + 1), "duration");
      if (duration <= 0 || duration > 64)
        throw ParseError{"duration out of range in '" + words[1] + "'"};
      s = s.substr(0, c);
    }
    std::optional<int> key = info.drums ? SongParser::DrumKey(s) : SongParser::PitchKey(s);
    if (!key)
      throw ParseError{std::string(info.drums ? "unknown drum '" : "bad pitch '") + std::string(s) +
                       "'"};
    // At least one tick, so that a very short note still has an end after its start.
    const int64_t length =
        std::max<int64_t>(1, std::llround(duration * info.gate * Song::kTicksPerBeat));
    auto add = [&](double beat) {
      if (beat < 0) throw ParseError{"hit before beat 0"};
      hits_.push_back(Hit{beat, length, info.channel, *key, velocity, line_});
    };
    for (size_t i = 2; i < words.size(); ++i) {
      const std::string& w = words[i];
      const auto dots = w.find(".."), slash = w.find('/');
      if (dots == std::string::npos) {
        // Without ".." a slash makes a fraction, so "33/2" is the single beat 16.5.
        add(ParseNumber(w, "beat"));
        continue;
      }
      // The first slash must come after the dots, so FROM can't be written as a fraction, though
      // EVERY can.
      if (slash == std::string::npos || slash < dots)
        throw ParseError{"a run of hits is FROM..TO/EVERY, not '" + w + "'"};
      const double from = ParseNumber(std::string_view(w).substr(0, dots), "beat");
      const double to = ParseNumber(std::string_view(w).substr(dots + 2, slash - dots - 2), "beat");
      const double every = ParseNumber(std::string_view(w).substr(slash + 1), "beat step");
      if (every < 0.125) throw ParseError{"a run of hits needs a step of at least 1/8 beat"};
      // Keeps one run to about 10000 hits, so a mistyped end doesn't flood the song.
      if (to - from > 10000 * every) throw ParseError{"a run of hits is too long"};
      // TO itself is not hit: "0..4/1" gives 0, 1, 2 and 3. The slack matters for steps like 1/3,
      // whose sum may stop just short of TO and would add one hit too many.
      for (double b = from; b < to - kEps; b += every) add(b);
    }
  }

  // tempo BPM [over BEATS]: the beats played from here on go at BPM, reached at once or over
  // BEATS beats (an accelerando or ritardando).
  void Tempo(const std::vector<std::string>& w) {
    if (w.size() != 1 && !(w.size() == 3 && w[1] == "over"))
      throw ParseError{"tempo takes BPM, or BPM over BEATS"};
    const double bpm = ParseNumber(w[0], "tempo");
    if (bpm < 20 || bpm > 400) throw ParseError{"tempo out of range 20..400"};
    // Read before the ramp fields change, so a tempo line in the middle of a ramp starts from the
    // speed reached so far.
    rampFrom_ = CurrentBpm();
    rampTo_ = bpm;
    rampBeats_ = w.size() == 3 ? ParseInt(w[2], "beats", 1, 10000) : 0;
    rampDone_ = 0;
    if (rampBeats_ == 0) bpm_ = bpm;
    moved_ = true;
  }

  // rubato AMOUNT [seed N]: from here on every beat's length wanders smoothly by up to
  // +-AMOUNT of itself (0 ends it), the same way on every render of the same seed.
  void Rubato(const std::vector<std::string>& w) {
    if (w.size() != 1 && !(w.size() == 3 && w[1] == "seed"))
      throw ParseError{"rubato takes AMOUNT, or AMOUNT seed N"};
    rubato_ = ParseNumber(w[0], "rubato");
    if (rubato_ < 0 || rubato_ > 0.3) throw ParseError{"rubato out of range 0..0.3"};
    // Restarts the random sequence but not wobble_, so the wander goes on from its present value.
    // Without a seed the sequence simply continues.
    if (w.size() == 3) wander_.seed(uint32_t(ParseInt(w[2], "seed", 0, 1 << 30)));
    moved_ = true;
  }

  // While a ramp runs, bpm_ still holds an older tempo, so the speed is worked out from the ramp;
  // NextBeatUs moves it into bpm_ when the ramp ends.
  double CurrentBpm() const {
    if (rampBeats_ == 0 || rampDone_ >= rampBeats_) return rampBeats_ == 0 ? bpm_ : rampTo_;
    return rampFrom_ + (rampTo_ - rampFrom_) * rampDone_ / rampBeats_;
  }

  // The MIDI tempo of the next beat of music.
  int NextBeatUs() {
    // Counts the beat before reading the tempo, so the first beat of a ramp already moves and the
    // last lands on the target: 120 to 60 over 4 beats plays at 105, 90, 75 and 60.
    if (rampBeats_ > 0 && rampDone_ < rampBeats_) {
      ++rampDone_;
      if (rampDone_ == rampBeats_) {
        bpm_ = rampTo_;
        rampBeats_ = 0;
      }
    }
    const double bpm = rampBeats_ > 0 ? CurrentBpm() : bpm_;
    double us = 60e6 / bpm;
    if (rubato_ > 0) {
      // Smoothed uniform noise from the raw generator (its output is fixed by the standard,
      // unlike the distributions'), so a phrase pushes on or holds back over a few beats.
      const double u = double(wander_()) / 4294967295.0 * 2 - 1;
      // Each beat takes 0.3 of new noise, so neighbouring beats drift together. Averaging shrinks
      // the swing, hence the doubling and the clamp: wobble_ 0.25 with rubato 0.1 makes a beat of
      // 500000 us last 525000.
      wobble_ = 0.7 * wobble_ + 0.3 * u;
      us *= 1 + rubato_ * std::clamp(2 * wobble_, -1.0, 1.0);
    }
    return int(std::lround(us));
  }

  void Play(const std::string& w) {
    // NAME, NAME+3 or NAME-12: transposes every melodic track by semitones.
    std::string name = w;
    int transpose = 0;
    // The search starts at the second character, so a name is never empty. The minus stays in the
    // number and the plus is dropped, as ParseInt wouldn't accept it.
    if (auto pos = w.find_first_of("+-", 1); pos != std::string::npos) {
      name = w.substr(0, pos);
      transpose =
          ParseInt(std::string_view(w).substr(pos + (w[pos] == '+' ? 1 : 0)), "transpose", -48, 48);
    }
    auto it = patterns_.find(name);
    if (it == patterns_.end()) throw ParseError{"unknown pattern '" + name + "'"};
    if (!started_) {
      started_ = true;
      // The lead is given in seconds but kept in ticks at the song's base tempo: 0.5 s at 120 bpm
      // is one beat.
      double beats = leadSeconds_ / (song_.usPerBeat / 1e6);
      song_.leadTicks = int64_t(std::llround(beats * Song::kTicksPerBeat));
    }
    const Pattern& p = it->second;
    int64_t base = song_.leadTicks + song_.beatCount * Song::kTicksPerBeat;
    for (const auto& [index, t] : p.tracks) {
      const TrackInfo& info = song_.tracks[index];
      for (const auto& n : t.notes) {
        // A drum key chooses an instrument, so shifting it would change the sound and not the
        // pitch.
        int key = info.drums ? n.key : n.key + transpose;
        if (key < 0 || key > 127)
          throw ParseError{"transposed note out of MIDI range in '" + w + "'"};
        int64_t on = base + std::llround(n.beat * Song::kTicksPerBeat);
        int64_t len = std::max<int64_t>(1, std::llround(n.length * n.gate * Song::kTicksPerBeat));
        song_.notes.push_back(NoteEvent{on, len, info.channel, key, n.velocity});
      }
    }
    int64_t beats = std::llround(p.length);
    // One call per beat, in playing order, since every call advances the ramp and the random
    // sequence. beatUs_ thus stays as long as beatCount.
    for (int64_t b = 0; b < beats; ++b) beatUs_.push_back(NextBeatUs());
    // Joins the same word played in a row: "play a a b" with 16-beat patterns gives a at beat 0
    // for 32 beats and b at 32. "a" and "a+2" stay separate, as the name includes the
    // transposition.
    if (!song_.sections.empty() && song_.sections.back().name == w &&
        song_.sections.back().firstBeat + song_.sections.back().beats == song_.beatCount) {
      song_.sections.back().beats += beats;
    } else {
      song_.sections.push_back(Section{w, song_.beatCount, beats});
    }
    song_.beatCount += beats;
  }

  Song& song_;
  int line_ = 0;
  bool started_ = false;
  double leadSeconds_ = 0.5;
  int nextChannel_ = 0;
  std::map<std::string, int> trackIndex_;
  std::map<std::string, Pattern> patterns_;
  std::optional<Pattern> pattern_;
  struct Hit {
    double beat;
    int64_t length;
    int channel, key, velocity, line;
  };
  std::vector<Hit> hits_;  // placed once the lead-in and the music's length are known
  // The tempo map as the play list builds it.
  bool moved_ = false;  // a tempo or rubato line: the map goes into the song
  std::vector<int> beatUs_;
  double bpm_ = 120;
  double rampFrom_ = 120, rampTo_ = 120;
  int rampBeats_ = 0, rampDone_ = 0;
  double rubato_ = 0, wobble_ = 0;
  std::mt19937 wander_{1};
};

}  // namespace

std::optional<Song> SongParser::Parse(std::string_view text, std::string& error) {
  Song song;
  Parser parser(song);
  int number = 0;
  try {
    size_t start = 0;
    // Lines count from 1. A text ending in a newline yields one more empty line, which Line
    // ignores, and an empty text reaches Finish and fails there for having nothing to play.
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      std::string_view line =
          text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
      parser.Line(++number, line);
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    parser.Finish();
  } catch (const ParseError& e) {
    error = "line " + std::to_string(parser.line()) + ": " + e.message;
    return std::nullopt;
  }
  return song;
}

std::optional<int> SongParser::PitchKey(std::string_view name) {
  static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') return std::nullopt;
  // Semitones above c, so octaves change at c: "f#5" is 5 + 1 + (5 + 1) * 12 = 78.
  int key = kSteps[name[0] - 'a'];
  size_t i = 1;
  // Starts after the letter, so "bb3" is b lowered once, 11 - 1 + 48 = 58. Accidentals may be
  // repeated.
  for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) key += name[i] == '#' ? 1 : -1;
  // Exactly one octave digit must end the name, so "c10" is refused. The highest pitch is "g9" at
  // 127; "g#9" fails the range check below.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
  key += (name[i] - '0' + 1) * 12;
  if (key < 0 || key > 127) return std::nullopt;
  return key;
}

std::optional<int> SongParser::DrumKey(std::string_view name) {
  static const std::map<std::string_view, int> kDrums = {
      {"bd", 36}, {"bd2", 35}, {"sd", 38}, {"sd2", 40}, {"rim", 37}, {"cp", 39}, {"hh", 42},
      {"ph", 44}, {"oh", 46},  {"cr", 49}, {"cr2", 57}, {"rd", 51},  {"rb", 53}, {"tl", 45},
      {"tm", 47}, {"th", 50},  {"tf", 41}, {"tb", 54},  {"cb", 56},  {"sh", 70}, {"cab", 82},
      {"wb", 76}, {"wbl", 77}, {"cl", 75}, {"tri", 81}, {"trm", 80}, {"sp", 55},
  };
  if (auto it = kDrums.find(name); it != kDrums.end()) return it->second;
  // Reaches keys without a name: "n60" is key 60, while "n" alone and "n200" are unknown.
  if (name.size() > 1 && name[0] == 'n') {
    int v = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), v);
    if (ec == std::errc() && p == name.data() + name.size() && v >= 0 && v <= 127) return v;
  }
  return std::nullopt;
}

}  // namespace vireon::songgen
