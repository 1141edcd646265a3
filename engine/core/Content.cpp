#include "engine/core/Content.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace eng {
namespace {
std::mutex gMutex;
TextReader gReader;

std::optional<std::string> ReadFromSourceTree(std::string_view path) {
#ifdef VIREON_CONTENT_DIR
  for (const char* ext : {".json", ""}) {
    std::ifstream in(std::string(VIREON_CONTENT_DIR) + "/" + std::string(path) + ext,
                     std::ios::binary);
    if (in) {
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    }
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
