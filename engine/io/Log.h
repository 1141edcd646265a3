#pragma once
// The engine log: UTF-8 lines to standard error and, once a file is set, to a file in the
// data folder. Lines are passed through unchanged (Chinese diagnostics included); the file's
// lines carry the local date and time to the millisecond, and the file is rotated (spdlog).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace eng::log {

enum class Level { Debug, Info, Warn, Error };

/// Writes one line at the given level.
void Write(Level level, std::string_view line);

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warn(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Warn, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

/// How big the log file may grow: at `maxBytes` it becomes "<stem>.1<ext>" (the older ones move
/// up one) and at most `keep` such old files stay.
struct FileLimits {
  size_t maxBytes = 1 << 20;  ///< bytes per file
  int keep = 3;               ///< old files kept besides the current one
};

/// Also appends every line, time-stamped, to this file (created with its folder). Empty path
/// stops it.
void SetFile(const std::filesystem::path& file);
/// Limits for the next SetFile.
void SetFileLimits(FileLimits limits);
/// Lines below this level are dropped everywhere (default Info; VIREON_LOG=debug lowers it).
void SetLevel(Level level);
/// Turns the standard-error copy on or off (tests and the driver keep stdout clean anyway).
void SetConsole(bool on);

/// The most recent lines (at most 2,000), oldest first, without level prefixes.
std::vector<std::string> Recent();
void ClearRecent();

/// Called for every line on the writing thread; returns an id for RemoveListener.
int AddListener(std::function<void(Level, std::string_view)> listener);
void RemoveListener(int id);

}  // namespace eng::log
