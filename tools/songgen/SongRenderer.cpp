/*
 * Drives two external programs, FluidSynth and SoX, through files in a work folder. Render writes
 * the MIDI, has it played into a raw WAV, shapes that into a levelled WAV, and encodes the song
 * and the optional preview from the levelled one. Each step reads what an earlier step left on
 * disk, so the order is fixed and the first failure ends the run. The metadata takes its length
 * from the same sample count as the audio, so the two agree.
 */
#include "tools/songgen/SongRenderer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/songgen/MidiWriter.h"

// POSIX leaves this declaration to the program; passing it on gives the child our environment,
// including PATH.
extern char** environ;

namespace vireon::songgen {
namespace {

// Starts a program found through PATH and waits for it. args[0] is the program name, so args must
// not be empty. Only a normal exit with status 0 counts as success; death by a signal fails too.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // These pointers borrow the strings in args, which must stay unchanged until the spawn returns.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
  if (int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); rc != 0) {
    std::cerr << "songgen: cannot start " << args[0] << ": " << std::strerror(rc) << "\n";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "songgen: " << args[0] << " failed (status " << status << ")\n";
    return false;
  }
  return true;
}

// The "s" suffix makes SoX count samples; a bare number would be read as seconds.
std::string Samples(int64_t n) {
  return std::to_string(n) + "s";
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  f.close();
  // Stream errors are sticky, so this one test after close covers a failed open, write or final
  // flush. A folder that could not be created shows up here as a failed open.
  if (!f) {
    std::cerr << "songgen: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// SoX applies format options to the file name that follows, so callers insert these just before
// the output path.
std::vector<std::string> Encoding(const std::filesystem::path& out, int quality) {
  if (out.extension() == ".ogg") return {"-C", std::to_string(quality)};
  return {"-b", "16"};
}

}  // namespace

int64_t SongRenderer::LengthSamples(const Song& song, int sampleRate) {
  // Rounds to the nearest sample: 2.5 s at 44100 Hz gives 110250.
  return std::llround(song.LengthSeconds() * sampleRate);
}

std::string SongRenderer::MetaJson(const Song& song, int sampleRate) {
  const int64_t samples = LengthSamples(song, sampleRate);
  nlohmann::ordered_json j;
  j["title"] = song.title;
  j["composer"] = song.composer;
  j["year"] = song.year;
  j["source"] = song.source;
  // usPerBeat is microseconds per beat, so 500000 gives 120 bpm.
  j["bpm"] = 60e6 / song.usPerBeat;
  j["secondsPerBeat"] = song.SecondsPerBeat();
  j["beatsPerBar"] = song.beatsPerBar;
  j["firstBeatSeconds"] = song.FirstBeatSeconds();
  j["beatCount"] = song.beatCount;
  j["barCount"] = song.beatCount / song.beatsPerBar;
  j["lastBeatSeconds"] =
      song.FirstBeatSeconds() + double(song.beatCount - 1) * song.SecondsPerBeat();
  // Derived from the rounded sample count, so it matches the audio and may differ slightly from
  // LengthSeconds().
  j["lengthSeconds"] = double(samples) / sampleRate;
  j["lengthSamples"] = samples;
  j["sampleRate"] = sampleRate;
  // A negative previewFirstBar means the song has no preview; the key is then left out.
  if (song.previewFirstBar >= 0) {
    j["preview"] = {{"startSeconds", song.PreviewStartSeconds()},
                    {"lengthSeconds", song.PreviewLengthSeconds()},
                    {"firstBar", song.previewFirstBar},
                    {"bars", song.previewBars}};
  }
  // Created explicitly as an array so that a song without sections yields [] and not null.
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const Section& s : song.sections)
    sections.push_back({{"name", s.name}, {"firstBeat", s.firstBeat}, {"beats", s.beats}});
  j["sections"] = sections;
  return j.dump(2) + "\n";
}

bool SongRenderer::Render(const Song& song, const RenderSettings& s) {
  std::error_code ec;
  std::filesystem::create_directories(s.workDir, ec);
  // For an output theme.ogg the work files are theme.mid, theme.raw.wav and theme.level.wav, so
  // runs sharing a work folder need different stems.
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

  // Exact length: pad past the end first so a short render cannot shorten the song.
  const int64_t samples = LengthSamples(song, s.sampleRate);
  // The fade cannot outlast the song: 3 s asked of a 2 s effect at 44100 Hz becomes 88200 samples.
  // In the chain below, trim precedes gain so the peak is measured only on the part that is kept.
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

  // Song and preview are both encoded from the levelled float file, so the preview has the same
  // loudness and is not encoded twice.
  std::vector<std::string> enc = {s.sox, "-V1", "-R", level.string()};
  for (auto& a : Encoding(s.out, s.oggQuality)) enc.push_back(a);
  enc.push_back(s.out.string());
  if (s.out.has_parent_path()) std::filesystem::create_directories(s.out.parent_path(), ec);
  if (!Run(enc)) return false;

  if (!s.preview.empty()) {
    if (song.previewFirstBar < 0) {
      std::cerr << "songgen: " << stem << " has no 'preview' line\n";
      return false;
    }
    const int64_t start = std::llround(song.PreviewStartSeconds() * s.sampleRate);
    const int64_t length = std::llround(song.PreviewLengthSeconds() * s.sampleRate);
    const int64_t fadeIn = s.sampleRate / 100;
    const int64_t fadeOut = std::llround(s.previewFadeSeconds * s.sampleRate);
    if (s.preview.has_parent_path())
      std::filesystem::create_directories(s.preview.parent_path(), ec);
    std::vector<std::string> cut = {s.sox, "-V1", "-R", level.string()};
    for (auto& a : Encoding(s.preview, s.oggQuality)) cut.push_back(a);
    // After trim, time starts again at zero, so the fade's stop position is the excerpt length,
    // not start plus length.
    for (std::string a : {s.preview.string(), std::string("trim"), Samples(start), Samples(length),
                          std::string("fade"), std::string("t"), Samples(fadeIn), Samples(length),
                          Samples(fadeOut)})
      cut.push_back(a);
    if (!Run(cut)) return false;
  }

  if (!s.meta.empty()) {
    std::string json = MetaJson(song, s.sampleRate);
    if (!WriteFile(s.meta, json.data(), json.size())) return false;
  }
  // Reached only on success; a failed run leaves its intermediates behind. The MIDI file stays in
  // the work folder either way.
  std::filesystem::remove(raw, ec);
  std::filesystem::remove(level, ec);
  return true;
}

}  // namespace vireon::songgen
