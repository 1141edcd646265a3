#pragma once
// A level's downloaded content package as the game session holds it: the package file from
// the save folder, mounted (eng::ContentPackage) into the shared resources and the current
// scene manager for as long as the session keeps it.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace eng {
class ContentPackage;
}

namespace vireon {

struct LevelPackage {
  std::string name;  ///< lower-cased level name (GameConfig::ContentFileName)
  size_t size = 0;   ///< bytes read from the file
  std::shared_ptr<eng::ContentPackage> content;  ///< the mounted package
};

class LevelPackages {
 public:
  /// Reads the package file and mounts it as `name`. Null, with one log line, when the file
  /// is missing or is not that level's package.
  static std::shared_ptr<LevelPackage> OpenFile(const std::string& name,
                                                const std::filesystem::path& file);
  /// Unmounts the package and everything loaded from it. Safe to call twice.
  static void Unload(LevelPackage& package);
};

}  // namespace vireon
