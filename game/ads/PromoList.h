#pragma once
// Reading of the promotion list ("V2/GameAndroid.xml"): one <gift> per promoted app. Kept
// apart from the service that fetches and caches it, so a hostile list can be tried alone.
// Everything in the list comes from a server: names that later become cache file names or
// store links are checked here, and what fails a check never leaves this reader.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/AppData.h"

namespace vireon {

class PromoList {
 public:
  static constexpr size_t kMaxApps = 50;     ///< more entries are ignored
  static constexpr size_t kMaxField = 1000;  ///< longer titles and descriptions are cut

  /// The apps of a list document in file order, at most kMaxApps. An app whose package name
  /// fails SafePackageName is dropped; a picture path that fails SafeServerPath is emptied.
  /// What a broken document held before its error still counts. `problems` gets one line of
  /// what was refused, cut or broken (empty when nothing was). Only the server-side fields
  /// are filled (not the local picture paths).
  static std::vector<AppData> Parse(std::string_view xml, std::string& problems);

  /// A package name fit for a cache file name and a store link: letters, digits, '.', '_'
  /// and '-', not a reserved device name, at most 100 characters. Anything else is refused.
  static bool SafePackageName(std::string_view pkg);
  /// A path on the promotion host: relative, no "..", no scheme, no odd characters.
  static bool SafeServerPath(std::string_view path);
};

}  // namespace vireon
