#pragma once
// A player's song file decoded to float samples, with its tags. OGG, FLAC and WAV through
// libsndfile, MP3 through libmpg123, tags through TagLib. The file is only ever opened for
// reading.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vireon {

struct DecodedSong {
  int sampleRate = 0;          ///< Hz
  int channels = 0;            ///< 1 or 2 (files with more are mixed down to stereo)
  std::vector<float> samples;  ///< interleaved, nominally -1..1
  std::string title;           ///< from the tags, else the file name without extension
  std::string artist;          ///< from the tags; empty when unknown
  std::string digest;          ///< hex MD5 of the file's bytes
  double duration = 0;         ///< seconds
};

class SongDecoder {
 public:
  static constexpr double kMinSeconds = 20;       ///< shorter songs make no level
  static constexpr double kMaxSeconds = 15 * 60;  ///< longer ones would hold too much memory
  static constexpr uint64_t kMaxFileBytes = uint64_t(512) << 20;  ///< a 15-minute 96 kHz WAV fits
  static constexpr int kMinRate = 8000;                           ///< Hz
  static constexpr int kMaxRate = 96000;                          ///< Hz

  /// Decodes `file` (the format found from its first bytes, not its name). On failure returns
  /// false with `error` a sentence for the player ("... is too short: 12 s, at least 20 s").
  /// `cancel`, when set, is polled between blocks; a cancelled decode fails with "cancelled".
  static bool Decode(const std::filesystem::path& file, DecodedSong& out, std::string& error,
                     const std::atomic<bool>* cancel = nullptr);
};

}  // namespace vireon
