#pragma once
// The interface's words, one table per language (content/Lang/<language>.json: a JSON object of
// key to text), read by code (UiText::Get("tip.noVideo")) and by panel templates ("@key" in a
// Text). English is the table every key must be in; another language falls back to it key by
// key. Log lines are not in the table.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vireon {

class UiText {
 public:
  /// Reads the English table and, for another `language`, that table over it. A missing or
  /// malformed file logs a line and leaves what was read.
  static void Load(std::string_view language = "en");
  /// The text of `key` in the loaded language; a key in no table logs once and reads as the
  /// key itself, so that the gap shows.
  static std::string Get(std::string_view key);
  /// Whether any loaded table has `key`.
  static bool Has(std::string_view key);
  /// Get(key) with each "{}" replaced by the next of `args`, in order.
  static std::string Format(std::string_view key, std::initializer_list<std::string_view> args);
};

}  // namespace vireon
