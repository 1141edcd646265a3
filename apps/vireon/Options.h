#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vireon {

/// Command-line flags of the one executable.
struct Options {
  bool headless = false;
  bool menuPreview = false;      ///< --menu-preview: the "Main" menu with the level carousel
  std::string dataDir;           ///< --data-dir: save, downloads, caches, log
  std::string configFile;        ///< --config
  std::string contentUrl;        ///< --content-url
  std::optional<int64_t> nowMs;  ///< --now: start the wall clock here (ms since 1970)
  double dt = 1.0 / 60.0;        ///< --dt: fixed step of headless runs, seconds
  std::string script;            ///< --script FILE, "-" for standard input
  std::string level;             ///< --level NAME
  std::string scene;             ///< --scene FILE
  std::string seedPrefs;         ///< --seed-prefs FILE
  std::string screenshot;  ///< --screenshot FILE (window build: save the first frames' picture)
  int maxFrames = 0;       ///< --frames N: window build quits after N frames (0 = never)
  int maxFps = 60;         ///< --fps N: window build frame cap, 0 for none (vsync off too)
};

/// Parses argv; on a bad flag returns nullopt and fills `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

}  // namespace vireon
