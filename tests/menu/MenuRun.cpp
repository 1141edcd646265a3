/*
 * Prepares one run of the game for a test and reads back what it printed. MakeGame writes the seed
 * and the configuration beside the data folder, under names built from the test's name, and
 * returns the flags that point to them. BootToMenu and Returning supply the usual script start and
 * player record, and Dumps picks the JSON lines out of the finished run.
 */
#include "MenuRun.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace menutest {
namespace fs = std::filesystem;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Game MakeGame(const std::string& name, const json& record, const std::string& base) {
  Game g;
  g.dir = FreshDataDir("menu-" + name);
  const fs::path seed = fs::path(g.dir).parent_path() / ("menu-" + name + ".seed.json");
  const fs::path config = fs::path(g.dir).parent_path() / ("menu-" + name + ".config.json");
  json s = json::object();
  // The record is stored as a JSON string inside the JSON seed, hence two dump calls; null leaves
  // the seed an empty object.
  if (!record.is_null()) s["Vireon2_0530"] = record.dump();
  std::ofstream(seed) << s.dump();
  json c = {{"contentServer", base + "/"},
            {"promotionServer", base + "/"},
            {"documentHost", base},
            {"probeSites", {base + "/", base + "/", base + "/", base + "/"}}};
  std::ofstream(config) << c.dump();
  g.flags = "--seed-prefs '" + seed.string() + "' --config '" + config.string() + "'";
  return g;
}

std::vector<json> Dumps(const DriverRun& run, const std::string& key) {
  std::vector<json> out;
  for (const std::string& line : run.lines) {
    // With exceptions off, a line that is not JSON gives a discarded value, which is_object()
    // rejects.
    json j = json::parse(line, nullptr, false);
    if (j.is_object() && j.contains(key)) out.push_back(j);
  }
  return out;
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

std::string BootToMenu() {
  return "boot fill 0\nawait panel MainPanel 20\nframes 30\n";
}

json Returning(json extra) {
  json r = {{"newPlayer", false}, {"SignRate", {NowMs()}}};
  // An extra key replaces the default whole: a given SignRate drops today's entry.
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

}  // namespace menutest
