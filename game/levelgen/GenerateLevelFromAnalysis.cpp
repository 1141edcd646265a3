/*
 * Writes a level script from a song's analysis, builds it, and on a refusal takes one thing back
 * and tries again. The AnalysisScript lives through the attempts and carries what was mended,
 * while each attempt gets a new LevelBuilder, because a builder gathers scene and report as it
 * goes. The output is filled after Build() has returned, and a failure comes back as false with a
 * line in `error`.
 */
#include "game/levelgen/GenerateLevelFromAnalysis.h"

#include "game/levelgen/AnalysisScript.h"
#include "game/levelgen/LevelBuilder.h"
#include "game/levelgen/TilePicture.h"

namespace vireon {

using levelgen::AnalysisScript;
using levelgen::Json;
using levelgen::LevelBuilder;
using levelgen::ScriptError;

bool GenerateLevelFromAnalysis(const SongAnalysis& song, SongDifficulty difficulty,
                               const std::string& levelName, const std::string& songName,
                               GeneratedLevel& out, std::string& error) {
  // The name becomes part of the audio and texture paths, so it must be one plain name.
  if (songName.empty() || songName.find_first_of("/\\") != std::string::npos || songName == "." ||
      songName == "..") {
    error = "the song's name '" + songName + "' cannot name a file";
    return false;
  }
  try {
    AnalysisScript script(song, difficulty, levelName, songName);
    // Each refusal takes one thing back; a level has far fewer things than this.
    for (int attempt = 0; attempt < 200; ++attempt) {
      const Json text = script.Write();
      // Stands outside the inner try: a refusal from the constructor ends the import with its
      // message and is not mended.
      LevelBuilder level(text, script.clock());
      try {
        const Json scene = level.Build();
        // Tags are the player's file's: text that is not UTF-8 is written with replacements.
        const auto replace = nlohmann::json::error_handler_t::replace;
        // Compact, with characters beyond ASCII written as escapes.
        out.sceneJson = scene.dump(-1, ' ', true, replace);
        out.songMetaJson = script.SongMeta().dump(2, ' ', true, replace);
        out.tilePng = levelgen::TilePicture::Png();
        out.report = script.notes;
        const Json& r = level.report();
        if (r.contains("lookAhead"))
          out.report.push_back("look-ahead: shortest " + r["lookAhead"]["shortest"].dump() +
                               " s, median " + r["lookAhead"]["median"].dump() + " s");
        out.report.push_back(std::to_string(script.turns().size()) + " turns, " +
                             std::to_string(text["checkpoints"].size()) + " checkpoints");
        return true;
      } catch (const ScriptError& e) {
        // A successful Mend changes what the next Write() returns; otherwise this refusal becomes
        // the final error.
        if (!script.Mend(e)) {
          error = e.what();
          return false;
        }
      }
    }
    error = "the layout could not be mended";
  } catch (const ScriptError& e) {
    error = e.what();
  } catch (const nlohmann::json::exception& e) {
    error = std::string("the level script could not be written: ") + e.what();
  }
  return false;
}

}  // namespace vireon
