/*
 * Keeps the list of imported songs as a JSON file in the data folder. A song is identified by its
 * digest and difficulty together, and its package, level and song names are derived from that
 * pair. Reading rebuilds those names and drops entries that disagree, so a damaged entry costs one
 * song and not the list. Writing replaces the whole file with the list given.
 */
#include "game/mymusic/ImportIndex.h"

#include <nlohmann/json.hpp>

#include "engine/io/Ascii.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace vireon {
namespace {

using json = nlohmann::ordered_json;

// Exactly 32 lowercase hex digits; uppercase is refused, so a digest has one spelling and can be
// compared as plain text.
bool IsHexDigest(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::filesystem::path ImportIndex::File(const std::filesystem::path& dataDir) {
  return dataDir / kFolder / "index.json";
}

std::string_view ImportIndex::DifficultyName(SongDifficulty d) {
  switch (d) {
    case SongDifficulty::Easy:
      return "easy";
    case SongDifficulty::Hard:
      return "hard";
    case SongDifficulty::Normal:
      break;
  }
  return "normal";
}

// Case is ignored, and an unknown or empty name gives nullopt, not a default.
std::optional<SongDifficulty> ImportIndex::ParseDifficulty(std::string_view name) {
  const std::string n = eng::Ascii::Lower(name);
  if (n == "easy") return SongDifficulty::Easy;
  if (n == "normal") return SongDifficulty::Normal;
  if (n == "hard") return SongDifficulty::Hard;
  return std::nullopt;
}

// Fills in the key and the names made from it; the other fields keep their defaults. With digest D
// and Hard, the level is mymusic-D-hard and the song MyMusic-D-hard. Read compares stored names
// with these, so a changed pattern makes it drop entries written earlier.
ImportedSong ImportIndex::Names(const std::string& digest, SongDifficulty difficulty) {
  ImportedSong s;
  s.digest = digest;
  s.difficulty = std::string(DifficultyName(difficulty));
  const std::string tail = digest + "-" + s.difficulty;
  s.package = std::string(kFolder) + "/" + tail;
  s.levelName = "mymusic-" + tail;
  s.songName = "MyMusic-" + tail;
  return s;
}

// The ordered JSON type keeps the keys as listed here. RunImportCommand cuts the entry out by
// character count, so the wrapper must stay compact and "songs" its sole key.
std::string ImportIndex::ToJson(const std::vector<ImportedSong>& songs) {
  json list = json::array();
  for (const ImportedSong& s : songs)
    list.push_back({{"title", s.title},
                    {"artist", s.artist},
                    {"digest", s.digest},
                    {"difficulty", s.difficulty},
                    {"duration", s.duration},
                    {"package", s.package},
                    {"levelName", s.levelName},
                    {"songName", s.songName},
                    {"loudnessLufs", s.loudnessLufs},
                    {"gainDb", s.gainDb},
                    {"source", s.source}});
  return json{{"songs", std::move(list)}}.dump();
}

std::vector<ImportedSong> ImportIndex::Read(const std::filesystem::path& dataDir) {
  std::vector<ImportedSong> songs;
  const std::filesystem::path file = File(dataDir);
  // The limit passed is 8 MiB. With no text returned the list is empty and the file is not set
  // aside.
  const std::optional<std::string> text = eng::Files::ReadFile(file, size_t(8) << 20);
  if (!text) return songs;
  // With exceptions off, malformed text comes back as a discarded value, tested next.
  const json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("songs") ||
      !doc["songs"].is_array()) {
    eng::log::Error("my music: {} cannot be read; set aside, the list starts empty", file.string());
    eng::Files::SetAside(file);
    return songs;
  }
  for (const json& e : doc["songs"]) {
    // A missing key, a value of another type or an entry that is not an object reads as empty, so
    // the checks below decide its fate without an exception.
    auto str = [&](const char* key) -> std::string {
      auto it = e.is_object() ? e.find(key) : e.end();
      return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto num = [&](const char* key) -> double {
      auto it = e.is_object() ? e.find(key) : e.end();
      return it != e.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const std::string digest = str("digest");
    const auto difficulty = ParseDifficulty(str("difficulty"));
    if (!IsHexDigest(digest) || !difficulty) {
      eng::log::Warn("my music: an index entry without a digest or difficulty is dropped");
      continue;
    }
    // The names follow from the key: an edited index cannot point outside the folder.
    ImportedSong s = Names(digest, *difficulty);
    if (str("package") != s.package || str("levelName") != s.levelName ||
        str("songName") != s.songName) {
      eng::log::Warn("my music: entry {} names another package; dropped", s.package);
      continue;
    }
    s.title = str("title");
    s.artist = str("artist");
    // An untitled song shows the first eight digits of its digest.
    if (s.title.empty()) s.title = digest.substr(0, 8);
    s.duration = num("duration");
    s.loudnessLufs = num("loudnessLufs");
    s.gainDb = num("gainDb");
    s.source = str("source");
    // If a key occurs twice, the later entry's data wins but keeps the earlier one's place in the
    // list.
    Upsert(songs, s);
  }
  return songs;
}

bool ImportIndex::Write(const std::filesystem::path& dataDir,
                        const std::vector<ImportedSong>& songs) {
  return eng::Files::WriteFileAtomic(File(dataDir), ToJson(songs) + "\n");
}

// Replaces the song with the same digest and difficulty in place, or appends it, and returns its
// index either way. The same file imported as easy and as hard makes two entries.
size_t ImportIndex::Upsert(std::vector<ImportedSong>& songs, const ImportedSong& song) {
  for (size_t i = 0; i < songs.size(); ++i)
    if (songs[i].digest == song.digest && songs[i].difficulty == song.difficulty) {
      songs[i] = song;
      return i;
    }
  songs.push_back(song);
  return songs.size() - 1;
}

}  // namespace vireon
