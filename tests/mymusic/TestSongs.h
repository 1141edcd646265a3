#pragma once
// Songs made in the tests: a kick-and-tick beat at known times over a quiet pad, written with
// libsndfile in any of the formats a player may bring.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace vireon::test {

struct MadeSong {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved
  std::vector<double> beats;   // seconds
};

/// Beats from `first` at `bpm`, `beatsPerBar` a bar with a kick on the first of each bar and a
/// tick on the others, `seconds` long, a soft chord under it; `gain` scales everything.
/// `bpmAfter` > 0 switches the tempo at `switchAt` seconds.
inline MadeSong BeatSong(double seconds, double bpm, int beatsPerBar = 4, double gain = 0.5,
                         double first = 0.5, double bpmAfter = 0, double switchAt = 1e9,
                         int rate = 44100, int channels = 2) {
  MadeSong s;
  s.rate = rate;
  s.channels = channels;
  const size_t frames = size_t(seconds * rate);
  std::vector<float> mono(frames, 0.0f);
  std::mt19937 noise(7);
  std::uniform_real_distribution<float> u(-1, 1);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    mono[i] = float(0.03 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t)));
  }
  int n = 0;
  for (double t = first; t < seconds - 0.5; ++n) {
    s.beats.push_back(t);
    const bool down = n % beatsPerBar == 0;
    const size_t at = size_t(std::llround(t * rate));
    const size_t len = size_t(0.15 * rate);
    for (size_t k = 0; k < len && at + k < frames; ++k) {
      const double tt = double(k) / rate;
      const double env = std::exp(-tt * (down ? 25 : 60));
      const double body = down ? std::sin(2 * M_PI * (60 + 90 * std::exp(-tt * 30)) * tt)
                               : 0.5 * std::sin(2 * M_PI * 1800 * tt);
      mono[at + k] += float(env * (0.8 * body + 0.25 * u(noise) * std::exp(-tt * 200)));
    }
    t += 60.0 / (t >= switchAt && bpmAfter > 0 ? bpmAfter : bpm);
  }
  s.samples.resize(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s.samples[i * size_t(channels) + size_t(c)] = float(gain) * mono[i];
  return s;
}

/// Writes `song` as `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16 and the like) with the tags given.
inline bool WriteSong(const std::filesystem::path& path, const MadeSong& song, int format,
                      const std::string& title = "", const std::string& artist = "") {
  SF_INFO info{};
  info.samplerate = song.rate;
  info.channels = song.channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  if (!title.empty()) sf_set_string(f, SF_STR_TITLE, title.c_str());
  if (!artist.empty()) sf_set_string(f, SF_STR_ARTIST, artist.c_str());
  const sf_count_t frames = sf_count_t(song.samples.size()) / song.channels;
  const bool ok = sf_writef_float(f, song.samples.data(), frames) == frames;
  return sf_close(f) == 0 && ok;
}

}  // namespace vireon::test

namespace vireon::test {

/// A fresh folder for one test; the process's folders go when it exits (every case runs as a
/// process of its own under CTest, and some write songs of several megabytes).
inline std::filesystem::path ScratchDir(const std::string& name) {
  static const std::filesystem::path root = [] {
    static const std::filesystem::path r =
        std::filesystem::temp_directory_path() / ("vireon-mymusic-" + std::to_string(::getpid()));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(r, ec);
    });
    return r;
  }();
  const auto dir = root / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace vireon::test
