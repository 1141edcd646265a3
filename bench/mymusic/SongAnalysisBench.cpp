// A player's 3-minute song from file to level on one core: decoding (OGG), analysis, and the
// level generated from it. The song is two of our level songs back to back (rendered at build
// time), cut to 180 s and encoded once as OGG.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/levelgen/GenerateLevelFromAnalysis.h"
#include "game/mymusic/SongAnalyser.h"

namespace {

namespace fs = std::filesystem;

// The first caller pays for making the song and later callers get the stored path, so every
// benchmark calls this before its timed loop. An empty path means the song could not be made; it
// is stored too, so the work is not tried again and each benchmark skips.
const fs::path& ThreeMinuteSong() {
  static const fs::path file = [] {
    const fs::path music = fs::path(VIREON_BINARY_DIR) / "content/Audios/Music";
    const fs::path out = fs::temp_directory_path() /
                         ("vireon-bench-song-" + std::to_string(::getpid())) / "three-minutes.ogg";
    fs::create_directories(out.parent_path());
    // Static because a handler for atexit can capture nothing. It is constructed before the
    // handler is registered, so it is destroyed only after the handler has run.
    static const fs::path folder = out.parent_path();
    std::atexit([] {
      // With an error code the removal reports failure without throwing, since an exception
      // leaving an exit handler would terminate the process.
      std::error_code ec;
      fs::remove_all(folder, ec);
    });
    vireon::DecodedSong whole;
    for (const char* name : {"DragonQuest", "City"}) {
      vireon::DecodedSong part;
      std::string error;
      if (!vireon::SongDecoder::Decode(music / (std::string(name) + ".ogg"), part, error))
        return fs::path();
      // Samples are appended unconverted and the last song's rate and channel count describe the
      // whole, so both songs must share them.
      whole.sampleRate = part.sampleRate;
      whole.channels = part.channels;
      whole.samples.insert(whole.samples.end(), part.samples.begin(), part.samples.end());
    }
    // A frame is one sample per channel: at 44,100 Hz this is 7,938,000 frames, or 15,876,000
    // samples in stereo. Too short a join gives up here, so the write loop never reads past the
    // end.
    const size_t frames = size_t(180 * whole.sampleRate);
    if (whole.channels == 0 || whole.samples.size() < frames * size_t(whole.channels))
      return fs::path();
    SF_INFO info{};
    info.samplerate = whole.sampleRate;
    info.channels = whole.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(out.c_str(), SFM_WRITE, &info);
    if (!f) return fs::path();
    // In blocks: libsndfile's Vorbis writer crashes on one very long write.
    for (size_t at = 0; at < frames; at += 4096)
      sf_writef_float(f, whole.samples.data() + at * size_t(whole.channels),
                      sf_count_t(std::min<size_t>(4096, frames - at)));
    // Closing finishes the OGG stream, so it must come before anyone decodes the file.
    sf_close(f);
    return out;
  }();
  return file;
}

void BM_DecodeSong(benchmark::State& state) {
  const fs::path& file = ThreeMinuteSong();
  if (file.empty()) return state.SkipWithError("level songs not rendered");
  for (auto _ : state) {
    vireon::DecodedSong song;
    std::string error;
    if (!vireon::SongDecoder::Decode(file, song, error)) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(song.samples.data());
  }
}

void BM_AnalyseSong(benchmark::State& state) {
  const fs::path& file = ThreeMinuteSong();
  if (file.empty()) return state.SkipWithError("level songs not rendered");
  // Decoded once outside the loop, so only the analysis is timed.
  vireon::DecodedSong song;
  std::string error;
  if (!vireon::SongDecoder::Decode(file, song, error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    vireon::SongAnalysis analysis;
    if (!vireon::SongAnalyser::Analyse(song, analysis, error))
      return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(analysis.beats.data());
  }
}

// The whole import's computing: what the 2 s goal is about.
void BM_DecodeAnalyseGenerate(benchmark::State& state) {
  const fs::path& file = ThreeMinuteSong();
  if (file.empty()) return state.SkipWithError("level songs not rendered");
  for (auto _ : state) {
    vireon::DecodedSong song;
    vireon::SongAnalysis analysis;
    vireon::GeneratedLevel level;
    std::string error;
    // Each stage feeds the next, and the first to fail ends the chain.
    if (!vireon::SongDecoder::Decode(file, song, error) ||
        !vireon::SongAnalyser::Analyse(song, analysis, error) ||
        !vireon::GenerateLevelFromAnalysis(analysis, vireon::SongDifficulty::Normal, "Bench",
                                           "Bench", level, error))
      return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(level.sceneJson.data());
  }
}

}  // namespace

// Five iterations are fixed so that the library does not pick a count itself.
BENCHMARK(BM_DecodeSong)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AnalyseSong)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeAnalyseGenerate)->Unit(benchmark::kMillisecond)->Iterations(5);
