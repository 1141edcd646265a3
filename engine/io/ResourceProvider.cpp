/*
 * Serves resources from a directory on disk. Existence checks and reads both go through FilePath,
 * so a name counts only if it joins to a regular file.
 */
#include "engine/io/ResourceProvider.h"

#include "engine/io/Files.h"

namespace eng {
namespace fs = std::filesystem;

FolderProvider::FolderProvider(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> FolderProvider::FilePath(std::string_view path) const {
  auto full = Files::SafeJoin(root_, path);
  std::error_code ec;
  // Without the error_code, a failed lookup would throw instead of being a miss.
  if (!full || !fs::is_regular_file(*full, ec)) return std::nullopt;
  return full;
}

bool FolderProvider::Exists(std::string_view path) const {
  return FilePath(path).has_value();
}

std::optional<std::string> FolderProvider::Read(std::string_view path) const {
  auto full = FilePath(path);
  if (!full) return std::nullopt;
  return Files::ReadFile(*full);
}

}  // namespace eng
