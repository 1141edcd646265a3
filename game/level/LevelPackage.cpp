#include "game/level/LevelPackage.h"

#include <vector>

#include "engine/core/ContentPackage.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"

namespace vireon {

std::shared_ptr<LevelPackage> LevelPackages::OpenFile(const std::string& name,
                                                      const std::filesystem::path& file) {
  // Mapped, not read: the song beside the scene plays from the content folder, so its pages
  // are never touched.
  std::optional<eng::FileBytes> bytes = eng::FileBytes::Map(file, eng::Files::kMaxReadBytes);
  if (!bytes) {
    eng::log::Warn("level package {} is not on the device", file.string());
    return nullptr;
  }
  auto level = std::make_shared<LevelPackage>();
  level->name = name;
  level->size = bytes->size();
  level->content = eng::ContentPackage::Open(name, std::move(*bytes), &eng::Resources::Shared(),
                                             eng::SceneManager::Current());
  if (!level->content) return nullptr;  // ContentPackage said why
  return level;
}

void LevelPackages::Unload(LevelPackage& package) {
  if (package.content) package.content->Close();
}

}  // namespace vireon
