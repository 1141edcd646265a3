#include "game/mymusic/MySongs.h"

#include <optional>

#include "engine/io/Log.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace {

std::optional<std::vector<ImportedSong>>& List() {
  static std::optional<std::vector<ImportedSong>> list;
  return list;
}

}  // namespace

void MySongs::Reload() {
  std::vector<ImportedSong> songs = ImportIndex::Read(GameConfig::persistentDataPath());
  // A package removed by hand takes its page away; the index forgets it at the next import.
  std::erase_if(songs, [](const ImportedSong& song) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(PackageFile(song), ec)) return false;
    eng::log::Warn("my music: the package of '{}' ({}) is gone; not listed", song.title,
                   song.difficulty);
    return true;
  });
  List() = std::move(songs);
}

const std::vector<ImportedSong>& MySongs::Songs() {
  if (!List()) Reload();
  return *List();
}

int MySongs::Count() {
  return static_cast<int>(Songs().size());
}

bool MySongs::IsImported(int levelId) {
  return levelId >= GameConfig::LevelCount() && levelId < GameConfig::LevelCount() + Count();
}

const ImportedSong* MySongs::Of(int levelId) {
  if (!IsImported(levelId)) return nullptr;
  return &Songs()[static_cast<size_t>(levelId - GameConfig::LevelCount())];
}

int MySongs::LevelIdOfScene(const std::string& levelName) {
  const auto& songs = Songs();
  for (size_t i = 0; i < songs.size(); ++i)
    if (songs[i].levelName == levelName) return GameConfig::LevelCount() + static_cast<int>(i);
  return -1;
}

int MySongs::LevelIdOf(const std::string& digest, const std::string& difficulty) {
  const auto& songs = Songs();
  for (size_t i = 0; i < songs.size(); ++i)
    if (songs[i].digest == digest && songs[i].difficulty == difficulty)
      return GameConfig::LevelCount() + static_cast<int>(i);
  return -1;
}

std::filesystem::path MySongs::PackageFile(const ImportedSong& song) {
  return GameConfig::persistentDataPath() / song.package;
}

int MySongs::Add(const ImportedSong& song) {
  std::vector<ImportedSong> next = Songs();
  const size_t at = ImportIndex::Upsert(next, song);
  if (!ImportIndex::Write(GameConfig::persistentDataPath(), next)) {
    eng::log::Error("my music: the index could not be saved; '{}' is not listed", song.title);
    return -1;
  }
  List() = std::move(next);
  eng::log::Info("my music: '{}' ({}) is level {}", song.title, song.difficulty,
                 GameConfig::LevelCount() + static_cast<int>(at));
  return GameConfig::LevelCount() + static_cast<int>(at);
}

int MySongs::AllLevelCount() {
  return GameConfig::LevelCount() + Count();
}

std::string MySongs::SceneName(int levelId) {
  if (levelId >= 0 && levelId < GameConfig::LevelCount())
    return std::string(GameConfig::LevelNames[static_cast<size_t>(levelId)]);
  if (const ImportedSong* song = Of(levelId)) return song->levelName;
  return {};
}

int MySongs::DifficultySlot(const ImportedSong& song) {
  return song.difficulty == "easy" ? 0 : song.difficulty == "hard" ? 2 : 1;
}

std::string MySongs::DisplayTitle(const ImportedSong& song) {
  return song.artist.empty() ? song.title : song.title + " - " + song.artist;
}

}  // namespace vireon
