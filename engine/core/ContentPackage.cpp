/*
 * Turns a zip held in memory into a mounted level. Opening checks the archive for the package's
 * own scene before touching the resources or the scene manager, then registers the zip as a
 * provider and a reader for each accepted scene. Closing undoes those registrations through the
 * same raw pointers, so both managers must outlive an open package.
 */
#include "engine/core/ContentPackage.h"

#include "engine/core/SceneManager.h"
#include "engine/io/Ascii.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/ZipPackage.h"

#include <fmt/ranges.h>

namespace eng {
namespace {

constexpr std::string_view kScenePrefix = "Scenes/";
constexpr std::string_view kSceneSuffix = ".json";

}  // namespace

std::shared_ptr<ContentPackage> ContentPackage::Open(const std::string& name, FileBytes bytes,
                                                     Resources* resources, SceneManager* scenes) {
  auto zip = ZipPackage::OpenMemory(name, std::move(bytes));
  if (!zip) return nullptr;  // ZipPackage has said why

  std::shared_ptr<ContentPackage> p(new ContentPackage());
  p->name_ = name;
  bool hasOwnScene = false;
  for (const auto& entry : zip->entries()) {
    const std::string_view e(entry);
    // Prefix and suffix take 7 + 5 = 12 characters, so "Scenes/.json" (12) is skipped for its
    // empty scene name, while "Scenes/a.json" (13) yields "a".
    if (e.size() <= kScenePrefix.size() + kSceneSuffix.size() || !e.starts_with(kScenePrefix) ||
        !e.ends_with(kSceneSuffix))
      continue;
    std::string scene(
        e.substr(kScenePrefix.size(), e.size() - kScenePrefix.size() - kSceneSuffix.size()));
    if (scene.find('/') != std::string::npos) continue;
    // Only the package's own scene: a download never replaces another level or a built-in.
    if (Ascii::Lower(scene) != Ascii::Lower(name)) continue;
    hasOwnScene = true;
    // Keeps the archive's own spelling, since the path built from it below must match the entry.
    p->sceneNames_.push_back(std::move(scene));
  }
  if (!hasOwnScene) {
    log::Error("package '{}' cannot be opened: it holds no scene named '{}'", name, name);
    // Here p has no zip_ yet, so its destructor's Close returns at once and unmounts nothing.
    return nullptr;
  }
  p->zip_ = std::move(zip);
  p->resources_ = resources;
  p->scenes_ = scenes;
  if (resources) resources->AddProvider(p->zip_);
  if (scenes) {
    for (const auto& scene : p->sceneNames_) {
      // The reader holds the archive weakly: a load that outlives the package reads nothing.
      std::weak_ptr<ZipPackage> weak = p->zip_;
      const std::string path = std::string(kScenePrefix) + scene + std::string(kSceneSuffix);
      scenes->AddSceneSource(scene, [weak, path]() -> std::optional<std::string> {
        auto z = weak.lock();
        return z ? z->Read(path) : std::nullopt;
      });
    }
  }
  // Opened with nowhere to mount (a check of a download) is not a mount.
  log::Info("package '{}' {}: {} entries, {} bytes, scenes {}", name,
            resources || scenes ? "mounted" : "opened", p->zip_->entries().size(), p->zip_->size(),
            fmt::join(p->sceneNames_, ", "));
  return p;
}

ContentPackage::~ContentPackage() {
  Close();
}

size_t ContentPackage::size() const {
  return zip_ ? zip_->size() : 0;
}

void ContentPackage::Close() {
  if (!zip_) return;
  if (scenes_)
    for (const auto& scene : sceneNames_) scenes_->RemoveSceneSource(scene);
  // The provider is identified by its raw pointer, so this must come before zip_ is reset.
  if (resources_) resources_->RemoveProvider(zip_.get());
  zip_->Close();
  // The null zip_ marks the package closed and makes a second Close, such as the destructor's, do
  // nothing.
  zip_.reset();
  log::Info("package '{}' closed", name_);
}

}  // namespace eng
