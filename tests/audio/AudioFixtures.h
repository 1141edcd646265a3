#pragma once
// Sound files made on the spot, so no binaries live in the repository.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testaudio {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed by the caller if wanted.
inline fs::path ScratchDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("vireon-audio-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

/// A 16-bit PCM WAV of interleaved `samples` (`channels` to a frame) at `rate` Hz.
inline void WritePcmWav(const fs::path& file, const std::vector<int16_t>& samples, int rate,
                        int channels) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(uint16_t(channels));
  u32(uint32_t(rate));
  u32(uint32_t(rate * channels * 2));
  u16(uint16_t(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

/// A 16-bit PCM sine WAV of `seconds` at `rate` Hz.
inline void WriteSineWav(const fs::path& file, double seconds, int rate = 22050, int channels = 1,
                         double hz = 440) {
  const auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
  std::vector<int16_t> samples(size_t(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[size_t(i) * channels + c] =
          int16_t(8000 * std::sin(2 * M_PI * hz * double(i) / rate));
  WritePcmWav(file, samples, rate, channels);
}

/// An Ogg Vorbis sine of `seconds` (encoded by oggenc). False when oggenc is missing.
inline bool WriteSineOgg(const fs::path& file, double seconds, int rate = 22050) {
  const fs::path wav = fs::path(file).replace_extension(".src.wav");
  WriteSineWav(wav, seconds, rate, 2);
  const std::string cmd = "oggenc -Q -o '" + file.string() + "' '" + wav.string() + "'";
  const bool ok = std::system(cmd.c_str()) == 0 && fs::exists(file);
  fs::remove(wav);
  return ok;
}

}  // namespace testaudio
