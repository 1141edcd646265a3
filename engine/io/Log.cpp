/*
 * Sends each accepted line to standard error, an optional rotating file, a short in-memory history
 * and the registered listeners. All settings and sinks live in one State behind one mutex, which
 * Write and the setters take. Write drops lines below the level first, feeds the sinks under the
 * lock and calls the listeners after releasing it. File limits are read when a file is opened, so
 * they must be set before SetFile.
 */
#include "engine/io/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace eng::log {
namespace {

// The mutex guards all the other fields. Listeners are keyed by increasing id, so they are called
// in the order they were added.
struct State {
  std::mutex mutex;
  Level level = Level::Info;
  bool console = true;
  // spdlog's rotating sink: a time stamp on every line, and the file kept to a few of bounded
  // size (log.txt, log.1.txt, ...). Our lock already serialises writes.
  std::unique_ptr<spdlog::sinks::rotating_file_sink_st> file;
  FileLimits limits;
  std::deque<std::string> recent;
  std::map<int, std::function<void(Level, std::string_view)>> listeners;
  int nextId = 1;
  State() {
    if (const char* env = std::getenv("VIREON_LOG"); env && std::string_view(env) == "debug")
      level = Level::Debug;
  }
};

// Built on first use, so code running before main can already log. VIREON_LOG is read at that
// moment, and a later SetLevel overrides it.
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
      // The precision bounds the output, since a string_view need not end in a NUL.
      std::fprintf(stderr, "%s%.*s\n", prefix(level), int(line.size()), line.data());
    }
    if (s.file) {
      // Indexed by the numeric value of Level, so the order must match the enum.
      const spdlog::level::level_enum levels[] = {spdlog::level::debug, spdlog::level::info,
                                                  spdlog::level::warn, spdlog::level::err};
      spdlog::details::log_msg msg("", levels[static_cast<int>(level)],
                                   spdlog::string_view_t(line.data(), line.size()));
      try {
        s.file->log(msg);
        // Flushed per line so that the last lines before a crash are not left in a buffer.
        s.file->flush();
      } catch (const spdlog::spdlog_ex&) {
        // A full disk or a vanished folder: the console and the recent lines still have it.
      }
    }
    s.recent.emplace_back(line);
    if (s.recent.size() > 2000) s.recent.pop_front();
    // Copied so the calls run without the lock: a listener may then add or remove listeners
    // without deadlock. One removed meanwhile can still receive this line.
    listeners = s.listeners;
  }
  for (auto& [id, fn] : listeners) fn(level, line);
}

void SetFile(const std::filesystem::path& file) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.file.reset();
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  try {
    s.file = std::make_unique<spdlog::sinks::rotating_file_sink_st>(
        file.string(), s.limits.maxBytes, static_cast<size_t>(std::max(0, s.limits.keep)));
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
  } catch (const spdlog::spdlog_ex& e) {
    // Printed directly because the mutex is held here, and Write would wait for it forever.
    std::fprintf(stderr, "[error] log file %s: %s\n", file.string().c_str(), e.what());
  }
}

void SetFileLimits(FileLimits limits) {
  std::lock_guard lock(state().mutex);
  state().limits = limits;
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
