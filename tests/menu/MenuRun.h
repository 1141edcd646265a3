#pragma once
// Helpers of the menu tests: a data folder with a seeded player record and a configuration
// pointing every host at one server, and reading the dumps of a driver run.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DriverRun.h"

namespace menutest {

using nlohmann::json;

/// Milliseconds since 1970 now.
int64_t NowMs();

/// A fresh data folder holding `seed.json` (the record `record`, when not null, under the
/// record's key) and `config.json` (every host at `base`, e.g. "http://127.0.0.1:PORT").
struct Game {
  std::string dir;
  std::string flags;  ///< --seed-prefs and --config for RunDriver
};
Game MakeGame(const std::string& name, const json& record, const std::string& base);

/// The first line of `run` that parses as a JSON object with `key`, from the n-th on.
std::vector<json> Dumps(const DriverRun& run, const std::string& key);
/// Number of occurrences of `needle` in `text`.
size_t Count(const std::string& text, const std::string& needle);

/// The lines of a script that boot without the fill and wait for the main panel.
std::string BootToMenu();

/// A record of a returning player who signed in today, with `extra` keys set.
json Returning(json extra = json::object());

}  // namespace menutest
