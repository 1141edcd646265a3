/*
 * Serves interface texts by key from one process-wide table. Load puts the English texts in first
 * and lays the requested language over them, so a key that language lacks still shows English.
 * Lookups read the merged table, and a key found in neither comes back as its own text.
 */
#include "game/core/UiText.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/io/Log.h"

namespace vireon {
namespace {

struct State {
  std::map<std::string, std::string, std::less<>> texts;
  std::set<std::string, std::less<>> reported;
};

State& state() {
  static State s;
  return s;
}

bool ReadTable(std::string_view language) {
  const std::string path = "Lang/" + std::string(language);
  const std::optional<std::string> text = eng::ReadResourceText(path);
  if (!text) {
    eng::log::Warn("interface texts: no table {}.json", path);
    return false;
  }
  // With exceptions off, malformed JSON yields a discarded value, which the object check below
  // also rejects.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    eng::log::Warn("interface texts: {}.json is not a JSON object", path);
    return false;
  }
  for (const auto& [key, value] : j.items())
    if (value.is_string()) state().texts[key] = value.get<std::string>();
  return true;
}

}  // namespace

void UiText::Load(std::string_view language) {
  State& s = state();
  s.texts.clear();
  s.reported.clear();
  ReadTable("en");
  if (language != "en") ReadTable(language);
}

std::string UiText::Get(std::string_view key) {
  State& s = state();
  if (const auto it = s.texts.find(key); it != s.texts.end()) return it->second;
  // The insert succeeds only the first time, so a missing key is logged once per Load.
  if (s.reported.insert(std::string(key)).second)
    eng::log::Warn("interface texts: no text for \"{}\"", key);
  return std::string(key);
}

bool UiText::Has(std::string_view key) {
  return state().texts.count(key) > 0;
}

std::string UiText::Format(std::string_view key, std::initializer_list<std::string_view> args) {
  std::string out = Get(key);
  size_t at = 0;
  for (std::string_view a : args) {
    at = out.find("{}", at);
    if (at == std::string::npos) break;
    out.replace(at, 2, a);
    // Stepping past the inserted text keeps braces inside an argument literal: "{} of {}" with
    // "{}" and "5" gives "{} of 5".
    at += a.size();
  }
  return out;
}

}  // namespace vireon
