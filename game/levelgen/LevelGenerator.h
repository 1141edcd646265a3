#pragma once
// The one level generator: a level script and its song's beats in, a scene out, with every
// rule of a playable, readable level checked (see docs/content.md for the script format). The
// shipped levels are built with it at build time (vireon-levelgen) and a player's songs at run
// time (GenerateLevelFromAnalysis.h).
#include <string>
#include <vector>

namespace vireon::levelgen {

struct GeneratedScene {
  std::string sceneJson;               ///< the scene file, one line
  std::string reportJson;              ///< what the build measured (turns, look-ahead, warnings)
  std::vector<unsigned char> tilePng;  ///< Textures/<song>/tile.png
  std::string texturePath;             ///< "Textures/<song>/tile", as the scene names it
  std::vector<double> turnTimes;       ///< song times (s) of the turns as laid out
};

class LevelGenerator {
 public:
  /// `scriptJson`: a level script. `songJson`: the song's beat metadata, either a constant
  /// tempo ("firstBeatSeconds", "secondsPerBeat", as songgen --check prints it) or detected
  /// beats ("beats": ascending song times in seconds, at least two). False with one line in
  /// `error` when the script cannot be read or breaks a rule.
  static bool Generate(const std::string& scriptJson, const std::string& songJson,
                       GeneratedScene& out, std::string& error);
};

}  // namespace vireon::levelgen
