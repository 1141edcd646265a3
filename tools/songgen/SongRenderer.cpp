/*
 * Turns a Song into finished audio by running FluidSynth and SoX as child processes, each step
 * reading the file the one before it wrote in the work directory. RenderOnce writes the MIDI,
 * synthesises it, then either sets a peak level or hands over to RenderLevelled, which sets the
 * loudness and measures the encoded result again. When turns are given, Render wraps this in a
 * loop that decodes the output, judges whether each turn is heard, adds percussion and renders
 * again. Work files are named after the output's stem, so renders running at the same time need
 * different stems or work directories. A failed step returns false and ends the render.
 */
#include "tools/songgen/SongRenderer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/songgen/MidiWriter.h"
#include "tools/songgen/TurnOnsets.h"

extern char** environ;

namespace vireon::songgen {
namespace {

// Starts a program without a shell, so paths with spaces need no quoting, and waits for it to end.
// The argument pointers borrow from args, which outlives the call.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number and need not set errno, hence strerror(rc).
  if (int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); rc != 0) {
    std::cerr << "songgen: cannot start " << args[0] << ": " << std::strerror(rc) << "\n";
    return false;
  }
  int status = 0;
  // A child killed by a signal counts as failed too. The number printed is the raw wait status, so
  // exit code 1 usually shows as 256.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "songgen: " << args[0] << " failed (status " << status << ")\n";
    return false;
  }
  return true;
}

// SoX reads a plain number as seconds; the trailing "s" makes it a count of samples per channel,
// which keeps cuts exact.
std::string Samples(int64_t n) {
  return std::to_string(n) + "s";
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
  std::error_code ec;
  // An error here is left to the stream: if the directory is missing the open fails and is
  // reported below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  // Closed before the check, because the last buffered bytes are written here and a full disk may
  // show only now.
  f.close();
  if (!f) {
    std::cerr << "songgen: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// Headerless stereo 32-bit float, the form the loudness pass reads and writes.
std::vector<std::string> RawFloat(int rate) {
  // A raw file says nothing about its format, so these options must stand directly before its
  // name, for reading as well as writing.
  return {"-t", "raw", "-e", "floating-point", "-b", "32", "-c", "2", "-r", std::to_string(rate)};
}

bool ReadFloats(const std::filesystem::path& path, std::vector<float>& out);

// A rendered file decoded by SoX to `channels` floats.
bool Decode(const RenderSettings& s, const std::filesystem::path& file, int channels,
            std::vector<float>& out) {
  // SoX converts to the wanted rate and mixes to the wanted channels, so the caller needn't know
  // how the file was stored. The temporary file is removed even if reading it fails.
  const auto back = s.workDir / (file.stem().string() + ".decoded.f32");
  if (!Run({s.sox, "-V1", "-R", file.string(), "-t", "raw", "-e", "floating-point", "-b", "32",
            "-c", std::to_string(channels), "-r", std::to_string(s.sampleRate), back.string()}))
    return false;
  const bool ok = ReadFloats(back, out);
  std::error_code ec;
  std::filesystem::remove(back, ec);
  return ok;
}

bool ReadFloats(const std::filesystem::path& path, std::vector<float>& out) {
  // Opened at its end, so that the position gives the size.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) {
    std::cerr << "songgen: cannot read " << path << "\n";
    return false;
  }
  const std::streamsize size = f.tellg();
  f.seekg(0);
  // Whole floats only; stray bytes at the end are left unread.
  out.resize(size_t(size) / sizeof(float));
  f.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
  return bool(f);
}

// Options for the output file, to be placed just before its name: a Vorbis quality for .ogg,
// 16-bit samples for all else. The comparison is case-sensitive, so ".OGG" gets the 16-bit form.
std::vector<std::string> Encoding(const std::filesystem::path& out, int quality) {
  if (out.extension() == ".ogg") return {"-C", std::to_string(quality)};
  return {"-b", "16"};
}

}  // namespace

// The one source of the length in samples, used for both trimming and the metadata so that the two
// agree.
int64_t SongRenderer::LengthSamples(const Song& song, int sampleRate) {
  return std::llround(song.LengthSeconds() * sampleRate);
}

std::string SongRenderer::MetaJson(const Song& song, int sampleRate) {
  const int64_t samples = LengthSamples(song, sampleRate);
  nlohmann::ordered_json j;
  j["title"] = song.title;
  j["composer"] = song.composer;
  j["year"] = song.year;
  j["source"] = song.source;
  // Worked out from the rounded beat length, so it matches what is played and not what was typed:
  // 90 bpm is stored as 666667 us and comes out as about 89.99996.
  j["bpm"] = 60e6 / song.usPerBeat;
  j["secondsPerBeat"] = song.SecondsPerBeat();
  j["beatsPerBar"] = song.beatsPerBar;
  j["firstBeatSeconds"] = song.FirstBeatSeconds();
  j["beatCount"] = song.beatCount;
  j["barCount"] = song.beatCount / song.beatsPerBar;
  // The start of the last beat, not its end: beats count from 0, so in a song of 32 it is beat 31.
  j["lastBeatSeconds"] =
      song.beatUs.empty()
          ? song.FirstBeatSeconds() + double(song.beatCount - 1) * song.SecondsPerBeat()
          : song.BeatSeconds(double(song.beatCount - 1));
  // Divides the rounded sample count instead of using the song's own seconds, so it fits the file
  // exactly.
  j["lengthSeconds"] = double(samples) / sampleRate;
  j["lengthSamples"] = samples;
  j["sampleRate"] = sampleRate;
  if (song.previewFirstBar >= 0) {
    j["preview"] = {{"startSeconds", song.PreviewStartSeconds()},
                    {"lengthSeconds", song.PreviewLengthSeconds()},
                    {"firstBar", song.previewFirstBar},
                    {"bars", song.previewBars}};
  }
  // A moving tempo: every beat's time, as the MIDI tempo map places it. A steady song leaves
  // it out (its beats are firstBeatSeconds + k * secondsPerBeat, which the level generator
  // takes as one tempo).
  j["steadyTempo"] = song.beatUs.empty();
  if (!song.beatUs.empty()) {
    nlohmann::ordered_json beats = nlohmann::ordered_json::array();
    for (int64_t b = 0; b < song.beatCount; ++b) beats.push_back(song.BeatSeconds(double(b)));
    j["beats"] = beats;
  }
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const Section& s : song.sections)
    sections.push_back({{"name", s.name}, {"firstBeat", s.firstBeat}, {"beats", s.beats}});
  j["sections"] = sections;
  return j.dump(2) + "\n";
}

// Without turns this is a single render. With them it repeats until each turn has an audible onset
// or the rounds run out, and a turn still unheard fails the whole render.
bool SongRenderer::Render(const Song& song, const RenderSettings& s) {
  if (s.turns.empty()) return RenderOnce(song, s);
  const std::string stem = s.out.stem().string();
  std::vector<double> beats;
  for (int64_t b = 0; b < song.beatCount; ++b) beats.push_back(song.BeatSeconds(double(b)));
  // Decodes the encoded output, not a work file, so levelling and codec are part of what is
  // judged.
  auto judge = [&](std::vector<TurnOnset>& out) {
    std::vector<float> mono;
    if (!Decode(s, s.out, 1, mono)) return false;
    out = TurnOnsets(mono, s.sampleRate).Judge(s.turns, beats);
    return true;
  };
  std::vector<TurnOnset> judged;
  if (!RenderOnce(song, s) || !judge(judged)) return false;
  // Notes go to the unheard turns and to those close to the line: the new notes move the
  // levelling, which can tip a turn just over the line under it.
  const double margin = TurnOnsetRules{}.minRatio * 1.25;
  // Turns are recognised by comparing their seconds exactly, which works as long as Judge reports
  // the same value for a turn in every round.
  std::vector<double> given;  // turns that got a note of their own
  // Notes pile up in this copy from round to round; the caller's song stays as it was.
  Song with = song;
  // At most three rounds of notes, so at most four full renders with the one above.
  for (int round = 0; round < 3; ++round) {
    std::vector<double> more;
    for (const TurnOnset& o : judged)
      if ((!o.heard || o.ratio < margin || o.ofBeat < TurnOnsetRules{}.minShareOfBeatAll * 1.25) &&
          std::find(given.begin(), given.end(), o.seconds) == given.end())
        more.push_back(o.seconds);
    const bool allHeard =
        std::all_of(judged.begin(), judged.end(), [](const TurnOnset& o) { return o.heard; });
    // The first round also helps turns that are heard but close to the limit. After that, one
    // unheard turn is needed to go on, and there must be a turn left without notes.
    if (more.empty() || (allHeard && round > 0)) break;
    AddTurnNotes(with, more);
    given.insert(given.end(), more.begin(), more.end());
    if (!RenderOnce(with, s) || !judge(judged)) return false;
  }
  int unheard = 0;
  double weakest = 1e9;
  nlohmann::ordered_json report = nlohmann::ordered_json::array();
  for (const TurnOnset& o : judged) {
    // Kept over all turns, heard or not, so the summary shows how near the limit the song comes.
    weakest = std::min(weakest, o.ratio);
    const bool note = std::find(given.begin(), given.end(), o.seconds) != given.end();
    report.push_back({{"seconds", o.seconds},
                      {"ratio", std::round(o.ratio * 100) / 100},
                      {"band", TurnOnsets::BandName(o.band)},
                      {"ofBeat", std::round(o.ofBeat * 100) / 100},
                      {"note", note}});
    if (o.heard) continue;
    ++unheard;
    std::cerr << "songgen: " << stem << ": the turn at " << o.seconds
              << " s has no onset of its own, even with a note added (" << o.ratio
              << " times its neighbourhood, " << TurnOnsetRules{}.minRatio << " needed; "
              << o.ofBeat << " of the typical beat, " << TurnOnsetRules{}.minShareOfBeatAll
              << " needed)\n";
  }
  std::cout << "songgen: " << stem << " turns: " << judged.size() - size_t(unheard) << " of "
            << judged.size() << " heard, " << given.size()
            << " given a note of their own, weakest onset " << std::round(weakest * 10) / 10
            << " times its neighbourhood\n";
  // Removes the audio, so a refused song can't be taken for a finished one.
  if (unheard > 0) {
    std::error_code ec;
    std::filesystem::remove(s.out, ec);
    return false;
  }
  if (!s.meta.empty()) {
    std::ifstream in(s.meta);
    // RenderOnce has just written this file; it is read back to add the report. With exceptions
    // turned off, a parse error gives a discarded value, tested below.
    nlohmann::ordered_json meta = nlohmann::ordered_json::parse(in, nullptr, false);
    in.close();
    if (meta.is_discarded()) {
      std::cerr << "songgen: cannot read back " << s.meta << "\n";
      return false;
    }
    meta["turnOnsets"] = report;
    const std::string json = meta.dump(2) + "\n";
    if (!WriteFile(s.meta, json.data(), json.size())) return false;
  }
  return true;
}

void SongRenderer::AddTurnNotes(Song& song, const std::vector<double>& seconds) {
  constexpr int kDrums = 9, kClaves = 75, kClap = 39;
  // With a drum track in the song the notes can use its channel as it is. Otherwise a track is
  // added to describe channel 9, and from the second round on this test finds it.
  const bool kit = std::any_of(song.tracks.begin(), song.tracks.end(),
                               [](const TrackInfo& t) { return t.drums; });
  if (!kit) {
    TrackInfo t;
    t.name = "turns";
    t.channel = kDrums;
    t.drums = true;
    t.reverb = 20;
    song.tracks.push_back(t);
  }
  // Claves for the high band and a clap for the middle: whichever the arrangement leaves
  // quieter around the turn carries it.
  for (double t : seconds)
    for (int key : {kClaves, kClap}) {
      // Two notes per turn, so three turns add six. They go to the end of the list, which is
      // therefore not in tick order.
      NoteEvent n;
      // Turns are given in seconds of the finished audio, so each time is converted back to a tick
      // of the song.
      n.tick = song.SecondsTick(t);
      n.length = Song::kTicksPerBeat / 4;
      n.channel = kDrums;
      n.key = key;
      n.velocity = 127;
      song.notes.push_back(n);
    }
}

// Can be run again for the same output, as Render does: work files, kept MIDI, audio and metadata
// are overwritten, so the last round's remain.
bool SongRenderer::RenderOnce(const Song& song, const RenderSettings& s) {
  std::error_code ec;
  std::filesystem::create_directories(s.workDir, ec);
  const std::string stem = s.out.stem().string();
  const auto midi = s.workDir / (stem + ".mid");
  const auto raw = s.workDir / (stem + ".raw.wav");
  const auto level = s.workDir / (stem + ".level.wav");

  auto bytes = MidiWriter::Write(song);
  if (!WriteFile(midi, bytes.data(), bytes.size())) return false;
  if (!s.keepMidi.empty() && !WriteFile(s.keepMidi, bytes.data(), bytes.size())) return false;

  // Float output so that loud passages are levelled by SoX instead of clipped by the synth.
  if (!Run({s.fluidsynth, "-ni", "-q", "-g", "0.6", "-r", std::to_string(s.sampleRate), "-O",
            "float", "-T", "wav", "-F", raw.string(), s.soundFont.string(), midi.string()}))
    return false;

  // RenderLevelled dereferences s.loudness, so it may be called only when that is set. It writes
  // the song, preview and metadata itself.
  if (s.loudness) return RenderLevelled(song, s, raw);

  // Exact length: pad past the end first so a short render cannot shorten the song.
  const int64_t samples = LengthSamples(song, s.sampleRate);
  // A fade can't be longer than the song: 5 s asked of a 3 s song becomes 3 s. SoX applies the
  // effects below in the order written, so the peak level is set before the fade.
  const int64_t fade = std::min<int64_t>(samples, std::llround(song.fadeOutSeconds * s.sampleRate));
  // -R everywhere: SoX's dither and the Ogg stream serial come from a fixed seed, so a song
  // renders to the same bytes on every build.
  if (!Run({s.sox,
            "-V1",
            "-R",
            raw.string(),
            "-e",
            "floating-point",
            "-b",
            "32",
            level.string(),
            "pad",
            "0",
            "10",
            "trim",
            "0",
            Samples(samples),
            "gain",
            "-n",
            std::to_string(song.peakDb),
            "fade",
            "t",
            "0",
            Samples(samples),
            Samples(fade)}))
    return false;

  // The options from Encoding must stand between input and output name, because SoX applies them
  // to the next file named.
  std::vector<std::string> enc = {s.sox, "-V1", "-R", level.string()};
  for (auto& a : Encoding(s.out, s.oggQuality)) enc.push_back(a);
  enc.push_back(s.out.string());
  if (s.out.has_parent_path()) std::filesystem::create_directories(s.out.parent_path(), ec);
  if (!Run(enc)) return false;

  if (!s.preview.empty()) {
    // Asking for a preview of a song that doesn't define one is an error, not a reason to skip it.
    if (song.previewFirstBar < 0) {
      std::cerr << "songgen: " << stem << " has no 'preview' line\n";
      return false;
    }
    const int64_t start = std::llround(song.PreviewStartSeconds() * s.sampleRate);
    const int64_t length = std::llround(song.PreviewLengthSeconds() * s.sampleRate);
    // 10 ms, or 441 samples at 44100 Hz, so the cut doesn't begin with a click.
    const int64_t fadeIn = s.sampleRate / 100;
    const int64_t fadeOut = std::llround(s.previewFadeSeconds * s.sampleRate);
    if (s.preview.has_parent_path())
      std::filesystem::create_directories(s.preview.parent_path(), ec);
    // Cut from the levelled work file and not from the encoded song, so it has the song's gain and
    // is encoded once only. The output name comes before the effects, as SoX expects.
    std::vector<std::string> cut = {s.sox, "-V1", "-R", level.string()};
    for (auto& a : Encoding(s.preview, s.oggQuality)) cut.push_back(a);
    for (const std::string& a : {s.preview.string(), std::string("trim"), Samples(start),
                                 Samples(length), std::string("fade"), std::string("t"),
                                 Samples(fadeIn), Samples(length), Samples(fadeOut)})
      cut.push_back(a);
    if (!Run(cut)) return false;
  }

  if (!s.meta.empty()) {
    std::string json = MetaJson(song, s.sampleRate);
    if (!WriteFile(s.meta, json.data(), json.size())) return false;
  }
  // Reached only on success; after a failed step the files stay in the work directory. The MIDI
  // file stays either way.
  std::filesystem::remove(raw, ec);
  std::filesystem::remove(level, ec);
  return true;
}

// Needs s.loudness set and the synth's float file in raw. The song and its preview are each
// normalised, encoded, decoded and measured, and accepted only if the decoded sound keeps the
// rules.
bool SongRenderer::RenderLevelled(const Song& song, const RenderSettings& s,
                                  const std::filesystem::path& raw) {
  std::error_code ec;
  const std::string stem = s.out.stem().string();
  const LoudnessRules& rules = *s.loudness;
  const int64_t samples = LengthSamples(song, s.sampleRate);
  const int64_t fade = std::min<int64_t>(samples, std::llround(song.fadeOutSeconds * s.sampleRate));
  const auto cutFile = s.workDir / (stem + ".cut.f32");
  // Exact length (padded first, so a short render cannot shorten the song), the synth's DC
  // taken off (10 Hz high-pass) and the end faded; stereo float for the measurement.
  std::vector<std::string> cut = {s.sox, "-V1", "-R", raw.string()};
  for (auto& a : RawFloat(s.sampleRate)) cut.push_back(a);
  for (const std::string& a :
       {cutFile.string(), std::string("pad"), std::string("0"), std::string("10"),
        std::string("trim"), std::string("0"), Samples(samples), std::string("highpass"),
        std::string("10"), std::string("fade"), std::string("t"), std::string("0"),
        Samples(samples), Samples(fade)})
    cut.push_back(a);
  if (!Run(cut)) return false;
  std::vector<float> whole;
  if (!ReadFloats(cutFile, whole)) return false;

  std::vector<float> preview;
  if (!s.preview.empty()) {
    if (song.previewFirstBar < 0) {
      std::cerr << "songgen: " << stem << " has no 'preview' line\n";
      return false;
    }
    // Times two because left and right samples alternate in one array: a start at 10 s and 44100
    // Hz is index 882000.
    const size_t start = size_t(std::llround(song.PreviewStartSeconds() * s.sampleRate)) * 2;
    const size_t length = size_t(std::llround(song.PreviewLengthSeconds() * s.sampleRate)) * 2;
    if (start + length > whole.size()) {
      std::cerr << "songgen: " << stem << "'s preview runs past the song\n";
      return false;
    }
    // Copied before whole is moved into the pieces below, and taken from the sound before
    // levelling, so the preview reaches the target loudness by itself.
    preview.assign(whole.begin() + std::ptrdiff_t(start),
                   whole.begin() + std::ptrdiff_t(start + length));
  }

  // Encoding moves the true peak (a lossy codec rings): measure what was written, and limit
  // harder if the file went over.
  struct Piece {
    // Names the piece in messages and work files, and is its key in the metadata.
    const char* what;
    std::vector<float> source;
    std::filesystem::path out;
    bool loop;  // the preview: short fades so it wraps without a click
    LoudnessFigures figures;
  };
  std::vector<Piece> pieces = {{"song", std::move(whole), s.out, false, {}}};
  if (!s.preview.empty()) pieces.push_back({"preview", std::move(preview), s.preview, true, {}});
  for (Piece& p : pieces) {
    std::string why;
    bool kept = false;
    // Up to five tries, each 0.5 dB lower: a ceiling of -1 tries -1, -1.5, -2, -2.5 and -3.
    for (double ceiling = s.limiterCeilingDb; ceiling >= s.limiterCeilingDb - 2.0; ceiling -= 0.5) {
      // Every try starts from the unlimited source, so the limiting of a failed one doesn't add to
      // the next.
      std::vector<float> x = p.source;
      std::string error;
      if (!Loudness::Normalise(x, 2, s.sampleRate, rules.targetLufs, ceiling, error)) {
        std::cerr << "songgen: " << stem << " " << p.what << ": " << error << "\n";
        return false;
      }
      const auto levelled = s.workDir / (stem + "." + p.what + ".f32");
      if (!WriteFile(levelled, x.data(), x.size() * sizeof(float))) return false;
      std::vector<std::string> enc = {s.sox, "-V1", "-R"};
      for (auto& a : RawFloat(s.sampleRate)) enc.push_back(a);
      enc.push_back(levelled.string());
      for (auto& a : Encoding(p.out, s.oggQuality)) enc.push_back(a);
      enc.push_back(p.out.string());
      if (p.loop) {
        // Length per channel, half the number of stereo floats. The fade out must end exactly on
        // the last sample.
        const int64_t length = int64_t(x.size() / 2);
        for (const std::string& a :
             {std::string("fade"), std::string("t"), Samples(s.sampleRate / 100), Samples(length),
              Samples(std::llround(s.previewFadeSeconds * s.sampleRate))})
          enc.push_back(a);
      }
      if (p.out.has_parent_path()) std::filesystem::create_directories(p.out.parent_path(), ec);
      if (!Run(enc)) return false;
      std::filesystem::remove(levelled, ec);
      // What a player hears: the file decoded again.
      const auto back = s.workDir / (stem + "." + p.what + ".back.f32");
      std::vector<std::string> dec = {s.sox, "-V1", "-R", p.out.string()};
      for (auto& a : RawFloat(s.sampleRate)) dec.push_back(a);
      dec.push_back(back.string());
      if (!Run(dec)) return false;
      std::vector<float> heard;
      if (!ReadFloats(back, heard)) return false;
      std::filesystem::remove(back, ec);
      auto f = Loudness::Measure(heard, 2, s.sampleRate);
      if (!f) {
        std::cerr << "songgen: " << stem << " " << p.what << ": the loudness cannot be measured\n";
        return false;
      }
      // Overwritten at each try, so the figures reported and stored belong to the file that was
      // kept.
      p.figures = *f;
      // Fills why when a rule is broken; after the last try that reason goes into the refusal
      // below.
      kept = Loudness::Keeps(*f, rules, why);
      if (kept) break;
    }
    if (!kept) {
      std::cerr << "songgen: " << stem << " " << p.what << " refused: " << why << "\n";
      std::filesystem::remove(p.out, ec);
      return false;
    }
    std::cout << "songgen: " << stem << " " << p.what << ": " << Loudness::Describe(p.figures)
              << "\n";
  }

  if (!s.meta.empty()) {
    // Parses the timing data just produced, so the loudness figures can join it and the file is
    // written once, after all pieces have passed.
    nlohmann::ordered_json meta = nlohmann::ordered_json::parse(MetaJson(song, s.sampleRate));
    nlohmann::ordered_json loud;
    for (const Piece& p : pieces)
      loud[p.what] = {{"integratedLufs", std::round(p.figures.integratedLufs * 100) / 100},
                      {"truePeakDbtp", std::round(p.figures.truePeakDbtp * 100) / 100},
                      {"dcOffset", std::round(p.figures.dcOffset * 1e6) / 1e6}};
    meta["loudness"] = loud;
    const std::string json = meta.dump(2) + "\n";
    if (!WriteFile(s.meta, json.data(), json.size())) return false;
  }
  std::filesystem::remove(raw, ec);
  std::filesystem::remove(cutFile, ec);
  return true;
}

}  // namespace vireon::songgen
