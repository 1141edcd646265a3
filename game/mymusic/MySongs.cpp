/*
 * Keeps one in-memory list of the imported songs and maps it onto level ids: a song's id is
 * GameConfig::LevelCount() plus its place in that list. The first lookup loads the list through
 * Songs(), and ReloadIfChanged() loads it again when the index file's time differs from the one
 * remembered in SeenTime(). Add() and Remove() edit a copy, write it to disk and only then swap it
 * in, so a failed save leaves memory as it was. Each swap or reload invalidates references and
 * pointers got from Songs() and Of().
 */
#include "game/mymusic/MySongs.h"

#include <algorithm>
#include <optional>

#include "engine/io/Log.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace {

// Empty until the first load, which is distinct from a loaded list with no songs: the latter is
// not read again on every call.
std::optional<std::vector<ImportedSong>>& List() {
  static std::optional<std::vector<ImportedSong>> list;
  return list;
}

// The index file's time when this run last read or wrote it.
std::filesystem::file_time_type& SeenTime() {
  static std::filesystem::file_time_type seen{};
  return seen;
}

// A missing or unreadable file gives the default time, the same value SeenTime() starts with, so
// an index that stays absent does not count as changed.
std::filesystem::file_time_type IndexTime() {
  std::error_code ec;
  const auto t =
      std::filesystem::last_write_time(ImportIndex::File(GameConfig::persistentDataPath()), ec);
  return ec ? std::filesystem::file_time_type{} : t;
}

}  // namespace

void MySongs::Reload() {
  // Taken before the read: if the file is replaced while it is being read, the older time stays
  // here and the next ReloadIfChanged() reads it again.
  SeenTime() = IndexTime();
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
  // With six shipped levels, id 8 is entry 2. The pointer aims into the shared list, so don't hold
  // it across Add(), Remove() or a reload.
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
  // The copy comes from the filtered list, so entries whose package was gone at the last load are
  // left out of the file written below.
  std::vector<ImportedSong> next = Songs();
  const size_t at = ImportIndex::Upsert(next, song);
  if (!ImportIndex::Write(GameConfig::persistentDataPath(), next)) {
    eng::log::Error("my music: the index could not be saved; '{}' is not listed", song.title);
    return -1;
  }
  List() = std::move(next);
  SeenTime() = IndexTime();
  eng::log::Info("my music: '{}' ({}) is level {}", song.title, song.difficulty,
                 GameConfig::LevelCount() + static_cast<int>(at));
  return GameConfig::LevelCount() + static_cast<int>(at);
}

bool MySongs::Remove(const std::string& digest, const std::string& difficulty, std::string& error) {
  std::vector<ImportedSong> next = Songs();
  const auto it = std::find_if(next.begin(), next.end(), [&](const ImportedSong& s) {
    return s.digest == digest && s.difficulty == difficulty;
  });
  if (it == next.end()) {
    error = "no imported song " + digest + " (" + difficulty + ")";
    return false;
  }
  // Copied out because erase() invalidates the iterator, and the package path and title are still
  // needed after the list is replaced.
  const ImportedSong song = *it;
  next.erase(it);
  if (!ImportIndex::Write(GameConfig::persistentDataPath(), next)) {
    error = "the list of your songs could not be saved";
    return false;
  }
  // Later songs move down one id: with six shipped levels and imports 6, 7 and 8, removing 7 turns
  // 8 into 7.
  List() = std::move(next);
  SeenTime() = IndexTime();
  std::error_code ec;
  std::filesystem::remove(PackageFile(song), ec);
  if (ec)
    eng::log::Warn("my music: the package of '{}' could not be deleted: {}", song.title,
                   ec.message());
  eng::log::Info("my music: '{}' ({}) removed", song.title, song.difficulty);
  return true;
}

bool MySongs::ReloadIfChanged() {
  // Nothing is loaded yet, so there is nothing stale: the first Songs() call will read the current
  // file.
  if (!List()) return false;
  if (IndexTime() == SeenTime()) return false;
  eng::log::Info("my music: the index changed; reading it again");
  Reload();
  return true;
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
  // Any text other than "easy" or "hard" lands in the normal slot.
  return song.difficulty == "easy" ? 0 : song.difficulty == "hard" ? 2 : 1;
}

std::string MySongs::DisplayTitle(const ImportedSong& song) {
  return song.artist.empty() ? song.title : song.title + " - " + song.artist;
}

}  // namespace vireon
