#pragma once
// The player's imported songs: "MyMusic/index.json" in the data folder lists every level made
// from one of them (one entry per song and difficulty), and the game shows each after the six
// levels. An imported level's id is LevelCount() + its place in the index.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/mymusic/SongAnalysis.h"

namespace vireon {

struct ImportedSong {
  std::string title;        ///< from the file's tags, else its name
  std::string artist;       ///< from the tags; may be empty
  std::string digest;       ///< hex MD5 of the player's file: the key of the song's records
  std::string difficulty;   ///< "easy", "normal" or "hard"
  double duration = 0;      ///< seconds
  std::string package;      ///< the level package, relative to the data folder
  std::string levelName;    ///< the scene inside it (lower case: the package's name)
  std::string songName;     ///< its song, "Audios/Music/<songName>.ogg"
  double loudnessLufs = 0;  ///< the file's integrated loudness
  double gainDb = 0;        ///< applied when it was encoded for the package
  std::string source;       ///< the file's name (not its folder) when it was imported

  bool operator==(const ImportedSong&) const = default;
};

class ImportIndex {
 public:
  /// "MyMusic": the folder of the packages and the index, inside the data folder.
  static constexpr std::string_view kFolder = "MyMusic";

  /// The index file of a data folder.
  static std::filesystem::path File(const std::filesystem::path& dataDir);
  /// The names an import of `digest` at `difficulty` uses: package "MyMusic/<digest>-<diff>",
  /// level "mymusic-<digest>-<diff>", song "MyMusic-<digest>-<diff>".
  static ImportedSong Names(const std::string& digest, SongDifficulty difficulty);
  static std::string_view DifficultyName(SongDifficulty d);
  /// "easy", "normal", "hard" (any case); nullopt otherwise.
  static std::optional<SongDifficulty> ParseDifficulty(std::string_view name);

  /// Reads the index of `dataDir`. A missing file is an empty index; an unreadable one is set
  /// aside (kept as "index.json.broken-<ms>") and read as empty; entries with bad fields or
  /// unsafe package paths are dropped, each with one log line.
  static std::vector<ImportedSong> Read(const std::filesystem::path& dataDir);
  /// Replaces the index durably (write, fsync, rename). False with one log line on failure.
  static bool Write(const std::filesystem::path& dataDir, const std::vector<ImportedSong>& songs);
  /// The index as stored (a JSON object {"songs":[...]}), also what `dump imports` prints.
  static std::string ToJson(const std::vector<ImportedSong>& songs);
  /// Adds `song` to `songs`, replacing the entry of the same digest and difficulty (a second
  /// import of a song keeps its place and its records). Returns its index.
  static size_t Upsert(std::vector<ImportedSong>& songs, const ImportedSong& song);
};

}  // namespace vireon
