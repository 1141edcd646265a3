#pragma once
// The imported songs as the running game sees them: the index of this run's data folder, read
// once and kept in step with every import. Imported levels take the level ids after the six
// shipped ones, in index order. Main thread only.
#include <filesystem>
#include <string>
#include <vector>

#include "game/mymusic/ImportIndex.h"

namespace vireon {

class MySongs {
 public:
  /// Reads the index of the data folder (GameConfig::persistentDataPath) again.
  static void Reload();
  /// Every imported level, in level id order (read on first use).
  static const std::vector<ImportedSong>& Songs();
  static int Count();
  /// Whether `levelId` names an imported level.
  static bool IsImported(int levelId);
  /// The imported level of `levelId`; null for a shipped level or an unknown id.
  static const ImportedSong* Of(int levelId);
  /// The level id of an imported level's scene name (`ImportedSong::levelName`), or -1.
  static int LevelIdOfScene(const std::string& levelName);
  /// The level id of a song's digest and difficulty, or -1.
  static int LevelIdOf(const std::string& digest, const std::string& difficulty);
  /// The package file of an imported level in this run's data folder.
  static std::filesystem::path PackageFile(const ImportedSong& song);
  /// Adds (or replaces) an import in the index and saves it; its level id, or -1 when the index
  /// could not be saved.
  static int Add(const ImportedSong& song);
  /// Removes the import of `digest` at `difficulty`: the index without it is saved first, then
  /// its package is deleted (a crash between the two leaves only an unlisted file). Its records
  /// in SongBests stay, so a later import of the same song keeps its best. False with `error`.
  static bool Remove(const std::string& digest, const std::string& difficulty, std::string& error);
  /// Reads the index again when its file changed since this run last read or wrote it (a song
  /// imported from the command line while the game runs). True when it was read again.
  static bool ReloadIfChanged();
  /// Shipped levels and imported ones together: the carousel's length.
  static int AllLevelCount();
  /// The scene name of any level id: the shipped level's name, or the import's scene name.
  /// Empty for an unknown id.
  static std::string SceneName(int levelId);
  /// The difficulty slot of an import (0 easy, 1 normal, 2 hard).
  static int DifficultySlot(const ImportedSong& song);
  /// The carousel's title: "Title - Artist" (the title alone without an artist).
  static std::string DisplayTitle(const ImportedSong& song);
};

}  // namespace vireon
