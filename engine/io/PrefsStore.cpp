/*
 * Keeps text and integer values in memory and stores them as one JSON object. Load fills the map
 * from a file, the getters and setters work on memory alone, and Save writes a snapshot through
 * Files::WriteFileAtomic. A file that cannot be fully understood is set aside or copied first; if
 * that fails, saveBlocked_ stops Save from overwriting it. mutex_ guards the values and the file
 * state, while saveMutex_ keeps whole saves in sequence and is taken first.
 */
#include "engine/io/PrefsStore.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Paths.h"

namespace eng {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Well-formed UTF-8 as the JSON writer checks it (no overlong forms, no surrogates, at most
// U+10FFFF). Hand-written because asking the writer costs several ms per MB on every Set.
bool isUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  // The bounds test comes first, so a sequence cut off by the end of the text is rejected without
  // reading past it.
  auto cont = [&](const unsigned char* q, unsigned char lo, unsigned char hi) {
    return q < end && *q >= lo && *q <= hi;
  };
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    // Only the second byte has a range that depends on the first: after E0 it starts at A0 and
    // after F0 at 90 (lower ones are overlong), after ED it stops at 9F (surrogates) and after F4
    // at 8F (beyond U+10FFFF). For C3 A9, C3 sets extra to 1, A9 lies within 80 to BF, and p moves
    // on by 2.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else
      return false;
    if (!cont(p + 1, lo, hi)) return false;
    for (int i = 2; i <= extra; ++i)
      if (!cont(p + i, 0x80, 0xBF)) return false;
    p += extra + 1;
  }
  return true;
}

// `what` names the text in the log line.
std::string validUtf8(std::string_view what, std::string_view text) {
  if (isUtf8(text)) return std::string(text);
  // Writing with the replace handler swaps invalid bytes for U+FFFD, and parsing the result back
  // removes the quotes and escapes again.
  auto fixed = json::parse(json(text).dump(-1, ' ', false, json::error_handler_t::replace));
  log::Warn("Prefs: {} is not UTF-8; invalid bytes replaced", what);
  return fixed.get<std::string>();
}

// The parser gives non-negative integers as unsigned; anything beyond int64 is not ours.
std::optional<int64_t> asInt(const json& v) {
  if (v.is_number_unsigned()) {
    // 9223372036854775807 still fits; one more would turn negative in the cast, so it is refused.
    if (v.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
    return int64_t(v.get<uint64_t>());
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  return std::nullopt;
}

// The prefix stops before the process id, so leftovers of earlier runs match as well. Errors from
// listing the folder or from a removal do not stop the load.
void removeLeftoverTemps(const fs::path& file) {
  const std::string prefix = Files::TempPrefix(file);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) fs::remove(entry.path(), ec);
  }
}

}  // namespace

namespace {
// The record and the store's other values fit in a few hundred kilobytes; a file far past
// that is not ours.
constexpr size_t kMaxPrefsBytes = size_t(64) << 20;
}  // namespace

fs::path PrefsStore::DefaultPath() {
  return Paths::DataDir() / "prefs.json";
}

// Starts by emptying the store and lifting any save block, so nothing of a previous file remains.
// A missing file is a normal first start and gives true. False does not imply an empty store: if
// only some values had an unsupported type, the others are loaded.
bool PrefsStore::Load(const fs::path& path) {
  std::lock_guard lock(mutex_);
  values_.clear();
  file_ = path;
  saveBlocked_ = false;
  removeLeftoverTemps(path);

  std::error_code ec;
  // Does not follow a link, so a dangling one still counts as present and is set aside below
  // instead of passing for a missing file.
  const fs::file_status st = fs::symlink_status(path, ec);
  if (!fs::exists(st)) return true;
  // A folder, FIFO or device in its place: refused before any read (a FIFO would block it).
  const bool regular = fs::is_regular_file(fs::status(path, ec));
  const bool tooLarge = regular && fs::file_size(path, ec) > kMaxPrefsBytes;
  auto text = regular && !tooLarge ? Files::ReadFile(path, kMaxPrefsBytes) : std::nullopt;
  json doc;
  std::string problem;
  if (!regular) {
    problem = "is not a regular file";
  } else if (tooLarge) {
    problem = "is larger than a record can be";
  } else if (!text) {
    problem = "cannot be read";
  } else {
    // The false turns parse exceptions off; bad text then gives a discarded value, tested next.
    doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded())
      problem = "is not valid JSON";
    else if (!doc.is_object())
      problem = "is not a JSON object";
  }
  if (!problem.empty()) {
    if (auto aside = Files::SetAside(path)) {
      log::Error("Prefs: {} {}; kept it as {} and started empty", path.string(), problem,
                 aside->string());
    } else {
      // Stays set until the next Load, so each Save until then is refused and the unreadable file
      // survives.
      saveBlocked_ = true;
      log::Error("Prefs: {} {} and cannot be set aside; it will not be overwritten", path.string(),
                 problem);
    }
    return false;
  }

  std::vector<std::string> skipped;
  // Booleans, fractions, null, arrays, objects and integers beyond int64 end up in skipped.
  for (auto& [key, v] : doc.items()) {
    if (v.is_string())
      values_[key] = v.get<std::string>();
    else if (auto i = asInt(v))
      values_[key] = *i;
    else
      skipped.push_back(key);
  }
  if (!skipped.empty()) {
    // The next save would drop these, so keep the file as it was.
    auto aside = Files::SetAside(path, /*keepOriginal=*/true);
    if (!aside) saveBlocked_ = true;
    log::Error(
        "Prefs: {} has {} value(s) that are neither text nor integer (first \"{}\"); {}",
        path.string(), skipped.size(), skipped.front(),
        aside ? "kept the file as " + aside->string() : std::string("it will not be overwritten"));
    return false;
  }
  return true;
}

bool PrefsStore::Save() {
  // Held through the write as well, so a slower save with an older snapshot cannot land on top of
  // a newer one.
  std::lock_guard saving(saveMutex_);
  std::string text;
  fs::path path;
  {
    std::lock_guard lock(mutex_);
    // Empty when no Load has chosen a path; the default is then kept for later saves.
    if (file_.empty()) file_ = DefaultPath();
    if (saveBlocked_) {
      log::Error("Prefs: not saving over {}: it could not be read and no copy could be made",
                 file_.string());
      return false;
    }
    text = ToJsonLocked();
    path = file_;
  }
  // Written outside the data lock so Get/Set on other threads need not wait for fsync.
  return Files::WriteFileAtomic(path, text);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  // A value of the other type counts as absent: an integer is not turned into text, nor text into
  // a number in GetInt.
  return std::string(def);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  // The key is repaired first because the warning about the value quotes it. Both repairs are done
  // before the lock is taken, so a long text does not hold up other threads.
  std::string k = validUtf8("a key", key);
  std::string v =
      isUtf8(value) ? std::string(value) : validUtf8(fmt::format("the value of \"{}\"", k), value);
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::move(k), std::move(v));
}

int64_t PrefsStore::GetInt(std::string_view key, int64_t def) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const auto* i = std::get_if<int64_t>(&it->second)) return *i;
  return def;
}

void PrefsStore::SetInt(std::string_view key, int64_t value) {
  std::string k = validUtf8("a key", key);
  std::lock_guard lock(mutex_);
  // Replaces a value of either type, so a key that held text becomes an integer.
  values_.insert_or_assign(std::move(k), value);
}

bool PrefsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

PrefsStore::Type PrefsStore::TypeOf(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return Type::None;
  return std::holds_alternative<std::string>(it->second) ? Type::String : Type::Int;
}

void PrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  // An unknown key is simply ignored.
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

// Changes memory only; the file keeps its contents until the next Save, and the chosen path and
// any save block remain.
void PrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

std::vector<std::string> PrefsStore::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

std::string PrefsStore::ToJson() const {
  std::lock_guard lock(mutex_);
  return ToJsonLocked();
}

// The caller must hold mutex_; this takes no lock itself so that Save can read the values and the
// path under a single one.
std::string PrefsStore::ToJsonLocked() const {
  json doc = json::object();
  for (const auto& [k, v] : values_) {
    if (const auto* s = std::get_if<std::string>(&v))
      doc[k] = *s;
    else
      doc[k] = std::get<int64_t>(v);
  }
  // Keys and values were made valid UTF-8 on the way in; replace is only a guard against
  // throwing from Save.
  return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Keys in the text overwrite those in the store and the rest stay. Each value is set under its own
// lock, so another thread may see a merge half done. Unsupported values are skipped with a warning
// and the result is still true; false means nothing was changed.
bool PrefsStore::Merge(std::string_view jsonText, std::string_view source) {
  json doc = json::parse(jsonText, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::Error("Prefs: {} is not a JSON object", source);
    return false;
  }
  for (auto& [key, v] : doc.items()) {
    if (v.is_string())
      SetString(key, v.get<std::string>());
    else if (auto i = asInt(v))
      SetInt(key, *i);
    else
      log::Warn("Prefs: {}: \"{}\" is neither text nor integer; skipped", source, key);
  }
  return true;
}

fs::path PrefsStore::file() const {
  std::lock_guard lock(mutex_);
  // Answers with the path Save would use, but does not store the default as Save does.
  return file_.empty() ? DefaultPath() : file_;
}

}  // namespace eng
