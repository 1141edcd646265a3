#pragma once
// Loudness of rendered audio as a listener meets it (EBU R 128 through libebur128): every song
// and preview is brought to one integrated loudness, with a limiter that keeps the true peak
// (the peak between samples, what a converter plays) under a ceiling, and no DC offset. Without
// it the levels ranged over 7 LU while each was peak-normalised, and the carousel's previews
// jumped in loudness as it was flicked.
#include <optional>
#include <string>
#include <vector>

namespace vireon::songgen {

struct LoudnessFigures {
  double integratedLufs = 0;  ///< EBU R 128 integrated loudness, LUFS
  double truePeakDbtp = 0;    ///< the loudest true peak of any channel, dBTP
  double dcOffset = 0;        ///< the largest mean of any channel (full scale 1)
};

struct LoudnessRules {
  double targetLufs = -16;  ///< integrated loudness every song and preview is brought to
  double toleranceLu = 1;   ///< how far from the target a rendered file may be, LU
  double maxTruePeakDbtp = -1;
  double maxDcOffset = 0.001;
};

class Loudness {
 public:
  /// Measures interleaved samples; nullopt when libebur128 refuses them.
  static std::optional<LoudnessFigures> Measure(const std::vector<float>& interleaved, int channels,
                                                int rate);
  /// Brings interleaved samples to `targetLufs`: removes each channel's mean, sets the gain,
  /// and limits peaks to `ceilingDb` (sample peak, dBFS) with a 5 ms look-ahead and a smooth
  /// release, measuring again until the loudness is within 0.1 LU. False (with `error`) when it
  /// cannot be measured.
  static bool Normalise(std::vector<float>& interleaved, int channels, int rate, double targetLufs,
                        double ceilingDb, std::string& error);
  /// Whether `f` keeps `rules`; `why` names the first rule broken.
  static bool Keeps(const LoudnessFigures& f, const LoudnessRules& rules, std::string& why);
  /// "-16.0 LUFS, true peak -1.8 dBTP, DC offset 0.00001".
  static std::string Describe(const LoudnessFigures& f);
};

}  // namespace vireon::songgen
