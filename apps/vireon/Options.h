#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace vireon {

/// Command-line flags of the one executable.
struct Options {
  bool headless = false;
  bool fullscreen = false;       ///< --fullscreen: start in desktop fullscreen
  std::string dataDir;           ///< --data-dir: save, downloads, caches, log
  std::string configFile;        ///< --config
  std::string contentUrl;        ///< --content-url
  std::optional<int64_t> nowMs;  ///< --now: start the wall clock here (ms since 1970)
  double dt = 1.0 / 60.0;        ///< --dt: fixed step of headless runs, seconds
  std::string script;            ///< --script FILE, "-" for standard input
  std::string level;             ///< --level NAME
  std::string scene;             ///< --scene FILE
  std::string seedPrefs;         ///< --seed-prefs FILE
  std::string screenshot;   ///< --screenshot FILE (window build: save the first frames' picture)
  int maxFrames = 0;        ///< --frames N: window build quits after N frames (0 = never)
  int maxFps = 60;          ///< --fps N: window build frame cap, 0 for none (vsync off too)
  bool latency = false;     ///< --latency: measure and print this machine's timing, then quit
  std::string renderScale;  ///< --render-scale: "auto" or 0.5 to 1 (empty: the saved setting)
};

/// The outcome of reading the command line: options to run with, or an exit code (0 after
/// --help or --version, 2 after a bad flag) once the text has been printed.
struct ParsedOptions {
  std::optional<Options> options;
  int exitCode = 0;
};

/// Parses argv with the usual conventions (`--flag value`, `--flag=value`). Help and version
/// go to `out`, errors with a pointer to --help to `err`.
ParsedOptions ParseOptions(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace vireon
