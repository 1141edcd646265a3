#pragma once
// A level content package mounted into the game: its files join the resources (after the
// content folders) and its own scene ("Scenes/<Name>.json" whose lower-cased name is the
// package's) becomes a scene the scene manager can load by name; other scenes inside are not
// mounted, so a download never replaces another level. Closing unmounts both and drops what was
// extracted from the package.
#include <memory>
#include <string>
#include <vector>

#include "engine/io/FileBytes.h"

namespace eng {

class Resources;
class SceneManager;
class ZipPackage;

class ContentPackage {
 public:
  /// Opens `bytes` (a buffer or a mapped file) as the package `name` (a level's lower-cased name)
  /// and mounts it into `resources` and `scenes` (either may be null). The package must hold a
  /// scene whose name, in lower case, is `name`; otherwise, or when the bytes are not a zip,
  /// nullptr and one log line.
  static std::shared_ptr<ContentPackage> Open(const std::string& name, FileBytes bytes,
                                              Resources* resources, SceneManager* scenes);

  ~ContentPackage();
  ContentPackage(const ContentPackage&) = delete;
  ContentPackage& operator=(const ContentPackage&) = delete;

  const std::string& name() const { return name_; }
  /// Size of the package file in bytes.
  size_t size() const;
  /// Scene names served by this package (its own scene).
  const std::vector<std::string>& scenes() const { return sceneNames_; }
  const std::shared_ptr<ZipPackage>& zip() const { return zip_; }

  /// Unmounts the scenes and the resources and closes the archive. Safe to call twice.
  void Close();
  bool open() const { return zip_ != nullptr; }

 private:
  ContentPackage() = default;

  std::string name_;
  std::shared_ptr<ZipPackage> zip_;
  std::vector<std::string> sceneNames_;
  Resources* resources_ = nullptr;
  SceneManager* scenes_ = nullptr;
};

}  // namespace eng
