#pragma once
// Encodes a player's decoded song to Ogg Vorbis (libvorbisenc) for its level package, with a
// gain applied on the way so it plays as loud as the shipped songs.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace vireon {

struct OggEncodeSettings {
  int sampleRate = 44100;     ///< Hz
  int channels = 2;           ///< 1 or 2
  float gainDb = 0;           ///< applied to every sample before encoding (dB)
  float quality = 0.4f;       ///< Vorbis VBR quality, -0.1 to 1 (0.4: about 128 kbit/s)
  std::string title, artist;  ///< written as the stream's TITLE and ARTIST comments
};

class OggEncoder {
 public:
  /// Encodes interleaved float samples (-1..1) into an Ogg Vorbis stream in `out`. `progress`
  /// gets 0..1; `cancel`, when set, is polled between blocks (a cancelled encode fails with
  /// "cancelled"). False with `error` set on bad settings or an encoder failure.
  static bool Encode(const std::vector<float>& samples, const OggEncodeSettings& settings,
                     std::string& out, std::string& error,
                     const std::function<void(float)>& progress = {},
                     const std::atomic<bool>* cancel = nullptr);

  /// The gain (dB) that brings a song of `loudnessLufs` (integrated, EBU R128) to `targetLufs`
  /// without its true peak `truePeakDb` going above `ceilingDb`; 0 for a silent or unmeasured
  /// song. Held within -30..+20 dB.
  static float NormalisingGain(double loudnessLufs, double truePeakDb, double targetLufs = -16,
                               double ceilingDb = -1);
};

}  // namespace vireon
