#pragma once
// Resources by path ("GameData/TaskData", "UIPanel/MainPanel/MainPanel") from an ordered list of
// content roots: the source content/ folder, the build's generated content, later mounted
// level packages. The first root holding a match wins. Paths that would leave a root ("..",
// absolute, backslashes) are refused with a log line. Thread-safe.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/ResourceProvider.h"

namespace eng {

class Resources {
 public:
  /// Extensions tried by LoadText, in order, before the exact name.
  static constexpr std::string_view kTextExtensions[] = {".json", ".txt"};

  /// The game's shared instance (the app adds its roots at start-up).
  static Resources& Shared();

  /// Appends a content folder (searched after the roots added before it).
  void AddRoot(const std::filesystem::path& folder);
  /// Appends any provider, e.g. a mounted package. Shared so a package can stay open while
  /// resources read from it are in use.
  void AddProvider(std::shared_ptr<ResourceProvider> provider);
  /// Removes a provider added before; returns false if it was not mounted.
  bool RemoveProvider(const ResourceProvider* provider);
  void ClearRoots();

  /// The text of the first match of `path` + ".json", `path` + ".txt", then `path` itself.
  std::optional<std::string> LoadText(std::string_view path) const;
  /// The bytes of the first match of `path` + each extension, then `path` itself.
  /// Pass {} for the exact name only.
  std::optional<std::string> Read(std::string_view path,
                                  std::span<const std::string_view> extensions) const;
  /// Whether Read(path, extensions) would find something; by default what LoadText finds.
  bool Exists(std::string_view path,
              std::span<const std::string_view> extensions = kTextExtensions) const;
  /// The file on disk for loaders that open files themselves (audio, prefabs, textures):
  /// `path` + each extension, then `path`, over the roots that have real files.
  std::optional<std::filesystem::path> ResolvePath(
      std::string_view path, std::span<const std::string_view> extensions) const;

 private:
  struct Match {
    std::shared_ptr<ResourceProvider> provider;
    std::string path;
  };
  std::optional<Match> find(std::string_view path, std::span<const std::string_view> extensions,
                            bool needFile) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<ResourceProvider>> providers_;
};

}  // namespace eng
