#pragma once
// A level's downloaded content package as the game session holds it. The package reader
// (scene + song in one file) plugs in through SetOpener/SetUnloader; until it does, opening
// only records the package's name and size and unloading writes a log line.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vireon {

struct LevelPackage {
  std::string name;  ///< lower-cased level name (the file name under saveDataURL)
  size_t size = 0;   ///< bytes read from the file
};

class LevelPackages {
 public:
  using Opener = std::function<std::shared_ptr<LevelPackage>(const std::string& name,
                                                             std::vector<char> bytes)>;
  using Unloader = std::function<void(LevelPackage& package)>;

  static void SetOpener(Opener opener);
  static void SetUnloader(Unloader unloader);

  /// Loads a package from the whole file's bytes; nullptr when they are not a package.
  static std::shared_ptr<LevelPackage> Open(const std::string& name, std::vector<char> bytes);
  /// Unloads the package and everything loaded from it.
  static void Unload(LevelPackage& package);
};

}  // namespace vireon
