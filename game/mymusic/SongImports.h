#pragma once
// The game's one import at a time: started from the My music page, a file dropped on the window
// or the driver; polled every frame on the main thread, which adds a finished import to the
// index and refreshes the carousel. Keeps the page's choices (difficulty, chosen folder) in the
// preferences store. Main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/mymusic/SongImport.h"

namespace eng {
class PrefsStore;
}

namespace vireon {

class SongImports {
 public:
  static constexpr const char* kFolderKey = "MyMusicFolder";          ///< the chosen folder
  static constexpr const char* kDifficultyKey = "MyMusicDifficulty";  ///< "easy"|"normal"|"hard"
  /// Files the page lists and a drop accepts, by extension (any case).
  static constexpr const char* kExtensions[] = {".ogg", ".flac", ".wav", ".mp3"};

  struct Status {
    std::string state = "idle";  ///< "idle", "running", "done", "failed", "cancelled"
    float progress = 0;          ///< 0..1
    std::string stage;           ///< the running stage (SongImport::stage)
    std::string file;            ///< the file's name
    std::string difficulty;
    std::string error;  ///< the sentence for the player when failed
    std::string title;  ///< the finished import's title
    int level = -1;     ///< the finished import's level id
  };

  /// Reads the page's choices from `store` and saves them there (null: memory only).
  static void Attach(eng::PrefsStore* store);
  /// The stages imports use from now on (tests; default RealImportStages()).
  static void SetStages(ImportStages stages);

  /// Starts importing `file`. False with `error` when an import runs already or the file is
  /// not one the game reads.
  static bool Start(const std::filesystem::path& file, SongDifficulty difficulty,
                    std::string& error);
  /// Cancels the running import (nothing of it stays).
  static void Cancel();
  static bool Running();
  /// Removes an import (its index entry and package; its records stay) and refreshes the
  /// carousel. Refused while an import runs.
  static bool Remove(const std::string& digest, SongDifficulty difficulty, std::string& error);
  /// Every frame: ends a finished import (index, carousel) and takes files dropped on the
  /// window: a song is imported at the chosen difficulty, a folder becomes the chosen folder.
  static void Poll();
  static const Status& status();
  /// Called once when an import ends (the toast, the page's refresh).
  static void SetOnFinished(std::function<void(const Status&)> fn);
  /// Called when a drop asks for the My music page.
  static void SetPageOpener(std::function<void()> fn);

  static SongDifficulty difficulty();
  static void SetDifficulty(SongDifficulty d);
  /// The folder the player chose (empty: none).
  static std::filesystem::path chosenFolder();
  static void SetChosenFolder(const std::filesystem::path& folder);

  /// Whether the name ends in one of kExtensions.
  static bool IsSongFile(const std::filesystem::path& file);
  /// The song files in `folder` and its subfolders (two levels), sorted by path; at most
  /// `limit`. Unreadable folders are skipped.
  static std::vector<std::filesystem::path> ListSongs(const std::filesystem::path& folder,
                                                      size_t limit = 500);

  /// `dump imports`: {"imports":[index entries with "level"], "status":{...}, "folders":{...}}.
  static std::string DumpJson();
};

}  // namespace vireon
