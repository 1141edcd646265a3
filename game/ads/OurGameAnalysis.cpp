/*
 * Turns each game event into one line of JSON and keeps the event in memory as well. Init and the
 * Event overloads all end in Record, which stamps the time, adds the ids and then either hands the
 * line to the platform's analytics service or, without one, appends it to a file. One shared State
 * holds the events, the run id with its sequence number, the app name and the cached player id; no
 * lock guards it. The query methods read the events in memory, not the file.
 */
#include "game/ads/OurGameAnalysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include <random>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Clock.h"
#include "game/core/GameConfig.h"

namespace vireon {
namespace {

// Ids unique across runs and devices, so a collector can drop a batch it already has.
std::string RunId() {
  std::random_device rd;
  // The cast comes before the shift because shifting a 32-bit value by 32 bits is undefined.
  const uint64_t v = (uint64_t(rd()) << 32) ^ rd();
  char buf[17];
  // Zero padding fixes the length at 16 digits, and PlayerId relies on it: two such strings make
  // the 32 digits PlausibleId demands.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

struct State {
  std::vector<AnalyticsEvent> events;
  std::string runId = RunId();
  std::filesystem::path playerFile;  // where `player` was read from
  std::string player;
  uint64_t seq = 0;
  std::string appName = "Vireon2";
  bool debug = false;
};

State& S() {
  static State s;
  return s;
}

// Song seconds to the millisecond, percent to a hundredth: enough for a plot, short lines.
double Rounded(float v, double scale) {
  // Widened to double first: 12.34567 at scale 1000 gives 12346 / 1000 and prints as 12.346, where
  // a float result would print with stray digits.
  return std::round(static_cast<double>(v) * scale) / scale;
}

nlohmann::json ToJson(const AnalyticsEvent& e) {
  nlohmann::json j;
  j["time"] = e.time;
  j["event"] = e.name;
  // An empty label is still written when there is a value, so a value never appears without its
  // label.
  if (!e.label.empty() || e.hasValue) j["label"] = e.label;
  if (e.hasValue) j["value"] = e.value;
  if (e.hasRun) {
    j["songTime"] = Rounded(e.run.songTime, 1000);
    j["percent"] = Rounded(e.run.percent, 100);
  }
  return j;
}

bool PlausibleId(const std::string& id) {
  if (id.size() != 32) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(uint8_t(c)); });
}

// The player's id lives beside the events: one per data folder, made on the first event.
const std::string& PlayerId() {
  State& s = S();
  const auto file = GameConfig::persistentDataPath() / "analytics.player";
  // The cache is tied to the path, so a changed data folder gets its own id instead of the
  // previous folder's.
  if (file == s.playerFile && !s.player.empty()) return s.player;
  s.playerFile = file;
  s.player.clear();
  if (auto text = eng::Files::ReadFile(file)) {
    std::string id = *text;
    // The file is written with a trailing newline, which would make 33 characters and fail the
    // length test.
    id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return std::isspace(uint8_t(c)); }),
             id.end());
    if (PlausibleId(id))
      s.player = id;
    else
      eng::log::Warn("analytics: {} holds no player id, a new one is made", file.string());
  }
  if (s.player.empty()) {
    s.player = RunId() + RunId();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // If the write fails, the id still serves from memory for as long as the data folder stays the
    // same.
    if (!eng::Files::WriteFileAtomic(file, s.player + "\n"))
      eng::log::Warn("analytics: cannot write {}", file.string());
  }
  return s.player;
}

void Record(AnalyticsEvent e) {
  e.time = eng::WallClock::Current().NowMs();
  nlohmann::json j = ToJson(e);
  // The sequence starts at 1 and ClearRunEvents leaves it alone, so an id is not reused within a
  // run.
  j["id"] = S().runId + "-" + std::to_string(++S().seq);
  j["app"] = S().appName;
  j["player"] = PlayerId();
  // With the replace handler, invalid UTF-8 in a name or label becomes a replacement character;
  // the default handler would throw.
  const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  S().events.push_back(std::move(e));
  if (eng::AnalyticsService* service = eng::PlatformServices::analytics()) {
    service->Send(line);
    return;
  }
  const auto file = GameConfig::persistentDataPath() / "analytics.jsonl";
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << '\n';
  if (!out) eng::log::Warn("analytics: cannot append to {}", file.string());
}

}  // namespace

void OurGameAnalysis::Init(const std::string& appName, bool isDebug) {
  // Set before the GameBoot event below so that its line carries this name; earlier events carry
  // the default one.
  S().appName = appName;
  S().debug = isDebug;
  if (eng::AnalyticsService* service = eng::PlatformServices::analytics())
    service->Init(appName, isDebug);
  // The first step of the funnel (boot, terms, first run, first win): the app came up.
  Event("GameBoot");
}

void OurGameAnalysis::Event(const std::string& eventName) {
  // Positional initialisation: the order follows the fields of AnalyticsEvent, and Record
  // overwrites the leading 0 with the time.
  Record({0, eventName, {}, {}, false});
}

void OurGameAnalysis::Event(const std::string& eventName, const std::string& lable) {
  Record({0, eventName, lable, {}, false});
}

void OurGameAnalysis::Event(const std::string& eventName, const std::string& lable,
                            const std::string& value) {
  Record({0, eventName, lable, value, true});
}

void OurGameAnalysis::Event(const std::string& eventName, const std::string& lable,
                            const std::string& value, const RunPoint& at) {
  Record({0, eventName, lable, value, true, true, at});
}

const std::vector<AnalyticsEvent>& OurGameAnalysis::RunEvents() {
  return S().events;
}

std::string OurGameAnalysis::DumpJson() {
  nlohmann::json events = nlohmann::json::array();
  for (const auto& e : S().events) events.push_back(ToJson(e));
  nlohmann::json j;
  j["count"] = S().events.size();
  j["events"] = std::move(events);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int OurGameAnalysis::Count(const std::string& eventName, const std::string& label) {
  int n = 0;
  for (const auto& e : S().events)
    if (e.name == eventName && (label.empty() || e.label == label)) ++n;
  return n;
}

void OurGameAnalysis::ClearRunEvents() {
  S().events.clear();
}

}  // namespace vireon
