#pragma once
// The preferences store: string and 64-bit integer values by key, kept as one JSON object in a
// file of the data folder. Set*/Delete* change memory only; Save() writes the whole store with
// a durable atomic replacement (see Files::WriteFileAtomic), so the game calls Save() after
// each change it must not lose. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class PrefsStore {
 public:
  enum class Type { None, String, Int };

  PrefsStore() = default;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The usual file: "prefs.json" in Paths::DataDir().
  static std::filesystem::path DefaultPath();

  /// Replaces the contents with the file's and makes it the target of Save(). A missing file
  /// gives an empty store. A file that is not a JSON object is moved aside as
  /// "<file>.broken-<ms>" (one log line) and the store starts empty; entries of another type
  /// (floats, arrays...) are skipped, and the file is copied aside first so nothing is lost.
  /// Leftover temporary files of a killed save are removed. Returns false when the file
  /// existed but could not be used.
  bool Load(const std::filesystem::path& file);
  /// Load(DefaultPath()).
  bool Load() { return Load(DefaultPath()); }

  /// Writes the whole store to the loaded file (DefaultPath() if Load was never called).
  /// Returns true once the new contents are durable; on failure the old file stays and the
  /// reason is logged.
  bool Save();

  /// The stored string exactly as set; `def` if the key is missing or holds an integer.
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  /// Stores a string. Text is expected in UTF-8; invalid bytes are replaced by U+FFFD (with a
  /// log line) because the file is JSON.
  void SetString(std::string_view key, std::string_view value);
  /// The stored integer; `def` if the key is missing or holds a string.
  int64_t GetInt(std::string_view key, int64_t def = 0) const;
  void SetInt(std::string_view key, int64_t value);

  bool HasKey(std::string_view key) const;
  Type TypeOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  /// All keys, sorted.
  std::vector<std::string> Keys() const;

  /// The whole store as one line of JSON (for dumps), keys sorted.
  std::string ToJson() const;
  /// Sets every entry of a JSON object: strings as strings, integers as integers; other values
  /// are skipped with a log line naming `source`. Returns false if the text is not an object.
  /// Does not save.
  bool Merge(std::string_view jsonText, std::string_view source = "prefs");

  /// The file Save() writes to.
  std::filesystem::path file() const;

 private:
  using Value = std::variant<std::string, int64_t>;
  std::string ToJsonLocked() const;

  mutable std::mutex mutex_;
  std::mutex saveMutex_;  ///< one Save at a time, so an older snapshot never lands last
  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path file_;
  bool saveBlocked_ = false;  ///< the file could not be read nor set aside: never replace it
};

}  // namespace eng
