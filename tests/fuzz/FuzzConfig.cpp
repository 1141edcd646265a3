// The configuration file (content server, promotion server, document host, probe sites, ad
// ids): any bytes as config.json.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/io/Log.h"
#include "game/core/GameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::SetConsole(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vireon::GameConfig::ParseHostSettings(text, "fuzz");
  return 0;
}
