#include "engine/core/Content.h"

#include <filesystem>
#include <mutex>

#include "engine/io/Resources.h"

namespace eng {
namespace {
std::mutex gMutex;
TextReader gReader;

// Without a reader of its own, text comes from the shared resource roots (the app's content
// folders, or whatever a test gave them).
std::optional<std::string> ReadFromResources(std::string_view path) {
  return Resources::Shared().LoadText(path);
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
  return reader ? reader(path) : ReadFromResources(path);
}

}  // namespace eng
