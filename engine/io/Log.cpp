#include "engine/io/Log.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>

namespace eng::log {
namespace {

struct State {
  std::mutex mutex;
  Level level = Level::Info;
  bool console = true;
  std::ofstream file;
  std::deque<std::string> recent;
  std::map<int, std::function<void(Level, std::string_view)>> listeners;
  int nextId = 1;
  State() {
    if (const char* env = std::getenv("VIREON_LOG"); env && std::string_view(env) == "debug")
      level = Level::Debug;
  }
};

State& state() {
  static State s;
  return s;
}

const char* prefix(Level level) {
  switch (level) {
    case Level::Debug:
      return "[debug] ";
    case Level::Info:
      return "[info] ";
    case Level::Warn:
      return "[warn] ";
    case Level::Error:
      return "[error] ";
  }
  return "";
}

}  // namespace

void Write(Level level, std::string_view line) {
  State& s = state();
  std::map<int, std::function<void(Level, std::string_view)>> listeners;
  {
    std::lock_guard lock(s.mutex);
    if (level < s.level) return;
    if (s.console) {
      std::fprintf(stderr, "%s%.*s\n", prefix(level), int(line.size()), line.data());
    }
    if (s.file.is_open()) {
      s.file << prefix(level) << line << '\n';
      s.file.flush();
    }
    s.recent.emplace_back(line);
    if (s.recent.size() > 2000) s.recent.pop_front();
    listeners = s.listeners;
  }
  for (auto& [id, fn] : listeners) fn(level, line);
}

void SetFile(const std::filesystem::path& file) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  s.file.open(file, std::ios::app | std::ios::binary);
}

void SetLevel(Level level) {
  std::lock_guard lock(state().mutex);
  state().level = level;
}

void SetConsole(bool on) {
  std::lock_guard lock(state().mutex);
  state().console = on;
}

std::vector<std::string> Recent() {
  std::lock_guard lock(state().mutex);
  return {state().recent.begin(), state().recent.end()};
}

void ClearRecent() {
  std::lock_guard lock(state().mutex);
  state().recent.clear();
}

int AddListener(std::function<void(Level, std::string_view)> listener) {
  std::lock_guard lock(state().mutex);
  int id = state().nextId++;
  state().listeners[id] = std::move(listener);
  return id;
}

void RemoveListener(int id) {
  std::lock_guard lock(state().mutex);
  state().listeners.erase(id);
}

}  // namespace eng::log
