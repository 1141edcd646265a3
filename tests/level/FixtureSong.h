#pragma once
// The fixture level's song: 30 s of a quiet click track, written as a WAV into the build's
// generated content folder (where the game finds "Fixtures/level_song") before a test runs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

inline constexpr double kFixtureSongSeconds = 30.0;

inline std::string FixtureScenePath() {
  return std::string(VIREON_SOURCE_DIR) + "/tests/fixtures/level/LevelFixture.json";
}

inline void EnsureFixtureSong() {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(VIREON_BINARY_DIR) / "content" / "Fixtures" / "level_song.wav";
  const uint32_t rate = 8000, frames = uint32_t(rate * kFixtureSongSeconds);
  if (fs::exists(file) && fs::file_size(file) == 44 + frames) return;
  fs::create_directories(file.parent_path());
  std::vector<uint8_t> data(frames, 128);
  for (uint32_t i = 0; i < frames; ++i)  // a short tick on every beat (120 per minute)
    if (i % (rate / 2) < 40) data[i] = (i / 4) % 2 ? 150 : 106;
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  const fs::path tmp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    o.write("RIFF", 4);
    u32(o, 36 + frames);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, rate);
    u32(o, rate);  // bytes per second
    u16(o, 1);     // block align
    u16(o, 8);     // bits per sample
    o.write("data", 4);
    u32(o, frames);
    o.write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  fs::rename(tmp, file);  // tests running side by side never read half a file
}
