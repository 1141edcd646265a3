#pragma once
// The timing of this machine, measured in the window build: the audio device's output latency,
// the frame time, and the delay from a tap's event to the frame that shows the line turned.
// Taps are real SDL key events pushed from another thread at random moments, so they land
// anywhere within a frame as a player's do; the line runs on a wide floor and never falls.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "apps/vireon/Options.h"

namespace vireon {

class App;

struct LatencyReport {
  std::string audioBackend;         ///< "sdl", or "simulated" when no device opened
  std::string audioDriver;          ///< SDL's audio driver ("pulseaudio", "dummy", "disk")
  std::string videoDriver;          ///< SDL's video driver ("x11", "offscreen")
  double outputLatencyMs = 0;       ///< mixed output to the ear, measured on the device's buffers
  std::vector<double> frameMs;      ///< intervals between two shown frames
  std::vector<double> tapToTurnMs;  ///< each tap's event to the frame that shows its turn
  int tapsSent = 0;
};

struct LatencyProbeSettings {
  int taps = 30;         ///< taps to time
  uint32_t seed = 1;     ///< where in the frames the taps fall
  double minGap = 0.15;  ///< seconds between taps, at least
  double maxGap = 0.35;  ///< and at most
};

class LatencyProbe {
 public:
  /// Writes the probe's level: a wide floor, the line and a following camera (scene JSON).
  static bool WriteScene(const std::filesystem::path& file, std::string& error);
  /// Times `settings.taps` taps in `app`, booted in the window build on the probe's scene.
  /// False with `error` when the line is missing or the taps are not seen.
  static bool Run(App& app, const LatencyProbeSettings& settings, LatencyReport& report,
                  std::string& error);
  /// Median and 95th percentile of `values` (0 when empty).
  static double Median(std::vector<double> values);
  static double Percentile95(std::vector<double> values);
  /// The report for people (a few lines) and, last, one JSON line for scripts.
  static void Print(const LatencyReport& report, std::ostream& out);
};

/// `vireon --latency`: boots the window build on the probe's scene in a scratch data folder (the
/// player's own is not touched), measures and prints. The exit code for main().
int RunLatencyReport(const Options& options, std::ostream& out,
                     const LatencyProbeSettings& settings = {});

}  // namespace vireon
