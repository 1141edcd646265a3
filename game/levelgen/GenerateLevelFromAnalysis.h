#pragma once
// A level for a player's own song: a level script written from the song's analysis (turns on
// detected onsets only, checkpoints, gems and crowns, colours and sky per section) and run
// through the one level generator with all its rules. A layout the rules refuse is mended (a
// turn dropped, a prop moved) rather than failing the import.
#include <string>
#include <vector>

#include "game/mymusic/SongAnalysis.h"

namespace vireon {

struct GeneratedLevel {
  std::string sceneJson;               ///< Scenes/<levelName>.json
  std::string songMetaJson;            ///< Audios/Music/<songName>.json
  std::vector<unsigned char> tilePng;  ///< Textures/<songName>/tile.png
  std::vector<std::string> report;     ///< what was chosen and mended, one line each
};

/// Easy: turns on onsets at strong beats; normal: on onsets at beats, the strongest first;
/// hard: also strong onsets between beats. `songName` names the audio the scene plays
/// ("Audios/Music/<songName>") and the picture's folder; no path separators. False with one
/// line in `error` when the song gives nothing to lay a level on (too few beats or onsets).
bool GenerateLevelFromAnalysis(const SongAnalysis& song, SongDifficulty difficulty,
                               const std::string& levelName, const std::string& songName,
                               GeneratedLevel& out, std::string& error);

}  // namespace vireon
