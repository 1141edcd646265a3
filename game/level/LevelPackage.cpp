#include "game/level/LevelPackage.h"

#include "engine/io/Log.h"

namespace vireon {
namespace {
LevelPackages::Opener& OpenerRef() {
  static LevelPackages::Opener fn;
  return fn;
}
LevelPackages::Unloader& UnloaderRef() {
  static LevelPackages::Unloader fn;
  return fn;
}
}  // namespace

void LevelPackages::SetOpener(Opener opener) {
  OpenerRef() = std::move(opener);
}
void LevelPackages::SetUnloader(Unloader unloader) {
  UnloaderRef() = std::move(unloader);
}

std::shared_ptr<LevelPackage> LevelPackages::Open(const std::string& name,
                                                  std::vector<char> bytes) {
  if (OpenerRef()) return OpenerRef()(name, std::move(bytes));
  eng::log::Info("level package '{}' opened ({} bytes); no package reader installed", name,
                 bytes.size());
  auto p = std::make_shared<LevelPackage>();
  p->name = name;
  p->size = bytes.size();
  return p;
}

void LevelPackages::Unload(LevelPackage& package) {
  if (UnloaderRef()) {
    UnloaderRef()(package);
    return;
  }
  eng::log::Info("level package '{}' unloaded", package.name);
}

}  // namespace vireon
