// The promotion list (V2/GameAndroid.xml from the promotion host) through its reader. What
// comes out becomes cache file names and store links, so every app it keeps must pass the
// name and path checks and stay within the limits, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/io/Files.h"
#include "game/ads/PromoList.h"

using vireon::PromoList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  std::string problems;
  const auto apps = PromoList::Parse(xml, problems);
  if (apps.size() > PromoList::kMaxApps) std::abort();
  for (const auto& a : apps) {
    if (!PromoList::SafePackageName(a.packageName)) std::abort();
    if (a.name.size() > PromoList::kMaxField || a.description.size() > PromoList::kMaxField)
      std::abort();
    // The cache file names are built from the package name: they must stay in their folder.
    if (!eng::Files::SafeJoin("/cache", a.packageName + "_banner_.bytes")) std::abort();
    for (const std::string* p : {&a.iconPath_down, &a.gifPath_down, &a.bannerPath_down})
      if (!p->empty() && !PromoList::SafeServerPath(*p)) std::abort();
  }
  return 0;
}
