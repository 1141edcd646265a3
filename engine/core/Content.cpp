#include "engine/core/Content.h"

#include <filesystem>
#include <mutex>

#include "engine/io/Files.h"

namespace eng {
namespace {
std::mutex gMutex;
TextReader gReader;

std::optional<std::string> ReadFromSourceTree(std::string_view path) {
#ifdef VIREON_CONTENT_DIR
  for (const char* ext : {".json", ""}) {
    const std::filesystem::path file =
        std::string(VIREON_CONTENT_DIR) + "/" + std::string(path) + ext;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    if (auto text = Files::ReadFile(file)) return text;
  }
#endif
  return std::nullopt;
}
}  // namespace

void SetTextReader(TextReader reader) {
  std::lock_guard lock(gMutex);
  gReader = std::move(reader);
}

std::optional<std::string> ReadResourceText(std::string_view path) {
  TextReader reader;
  {
    std::lock_guard lock(gMutex);
    reader = gReader;
  }
  return reader ? reader(path) : ReadFromSourceTree(path);
}

}  // namespace eng
