/*
 * Finds resources by trying candidate names against an ordered list of providers. Reading,
 * existence checks and file lookup all go through find, which returns the provider together with
 * the exact name that matched, so the caller asks that same provider for the bytes or the file.
 * The provider list is the shared state; the mutex guards it and is not held while providers are
 * queried.
 */
#include "engine/io/Resources.h"

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace eng {
namespace fs = std::filesystem;

Resources& Resources::Shared() {
  static Resources r;
  return r;
}

void Resources::AddRoot(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    log::Warn("Resources: content root {} is not a folder (yet)", folder.string());
  // Added even if the folder is missing: FolderProvider looks at the disk on each lookup, so files
  // that appear later are found.
  AddProvider(std::make_shared<FolderProvider>(folder));
}

void Resources::AddProvider(std::shared_ptr<ResourceProvider> provider) {
  if (!provider) return;
  std::lock_guard lock(mutex_);
  providers_.push_back(std::move(provider));
}

bool Resources::RemoveProvider(const ResourceProvider* provider) {
  std::lock_guard lock(mutex_);
  for (auto it = providers_.begin(); it != providers_.end(); ++it) {
    if (it->get() == provider) {
      providers_.erase(it);
      return true;
    }
  }
  return false;
}

void Resources::ClearRoots() {
  std::lock_guard lock(mutex_);
  providers_.clear();
}

std::optional<Resources::Match> Resources::find(std::string_view path,
                                                std::span<const std::string_view> extensions,
                                                bool needFile) const {
  auto norm = Files::NormalizeRelative(path);
  if (!norm) {
    log::Error("Resources: refused path \"{}\": it leaves the content roots", path);
    return std::nullopt;
  }
  std::vector<std::string> candidates;
  // With kTextExtensions, "GameData/TaskData" gives "GameData/TaskData.json",
  // "GameData/TaskData.txt", then "GameData/TaskData".
  for (auto ext : extensions) candidates.push_back(*norm + std::string(ext));
  candidates.push_back(*norm);

  std::vector<std::shared_ptr<ResourceProvider>> providers;
  {
    // Copied so a slow read does not block mounting, and an unmounted provider stays alive.
    std::lock_guard lock(mutex_);
    providers = providers_;
  }
  // Provider order outranks extension order: "a.txt" in the first root beats "a.json" in the
  // second.
  for (const auto& p : providers) {
    for (const auto& c : candidates) {
      if (needFile ? p->FilePath(c).has_value() : p->Exists(c)) return Match{p, c};
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  return Read(path, kTextExtensions);
}

std::optional<std::string> Resources::Read(std::string_view path,
                                           std::span<const std::string_view> extensions) const {
  auto m = find(path, extensions, false);
  if (!m) return std::nullopt;
  auto bytes = m->provider->Read(m->path);
  // A plain miss is silent; this is a resource that was found but then gave no bytes.
  if (!bytes) log::Error("Resources: cannot read {} from {}", m->path, m->provider->Describe());
  return bytes;
}

bool Resources::Exists(std::string_view path, std::span<const std::string_view> extensions) const {
  return find(path, extensions, false).has_value();
}

std::optional<fs::path> Resources::ResolvePath(std::string_view path,
                                               std::span<const std::string_view> extensions) const {
  auto m = find(path, extensions, true);
  if (!m) return std::nullopt;
  return m->provider->FilePath(m->path);
}

}  // namespace eng
