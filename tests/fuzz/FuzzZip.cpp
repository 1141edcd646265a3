// Level packages: any bytes as a zip, every entry read (names, sizes and CRCs checked), then
// the same bytes mounted as a content package.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/ContentPackage.h"
#include "engine/io/Log.h"
#include "engine/io/ZipPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::SetConsole(false), true);
  (void)quiet;
  std::vector<char> bytes(data, data + size);
  if (auto zip = eng::ZipPackage::OpenMemory("fuzz", bytes)) {
    size_t n = 0;
    for (const std::string& entry : zip->entries()) {
      if (++n > 32) break;
      (void)zip->Exists(entry);
      (void)zip->Read(entry);
    }
  }
  (void)eng::ContentPackage::Open("spring", std::move(bytes), nullptr, nullptr);
  return 0;
}
