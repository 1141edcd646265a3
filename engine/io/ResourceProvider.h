#pragma once
// A source of resources by relative path: a content folder now, a mounted level package later.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;

  /// Paths given to providers are already checked and normalised by Resources ("a/b/c.json":
  /// relative, no "." or "..", '/' separators).
  virtual bool Exists(std::string_view path) const = 0;
  /// The resource's bytes, or nullopt if absent or unreadable.
  virtual std::optional<std::string> Read(std::string_view path) const = 0;
  /// A file on disk holding the resource, for loaders that open files themselves (audio,
  /// pictures). Providers without real files (packages) return nullopt.
  virtual std::optional<std::filesystem::path> FilePath(std::string_view path) const {
    return std::nullopt;
  }
  /// What this provider is, for log lines (a folder path, a package name).
  virtual std::string Describe() const = 0;
};

/// Resources from a folder on disk.
class FolderProvider : public ResourceProvider {
 public:
  explicit FolderProvider(std::filesystem::path root);

  bool Exists(std::string_view path) const override;
  std::optional<std::string> Read(std::string_view path) const override;
  std::optional<std::filesystem::path> FilePath(std::string_view path) const override;
  std::string Describe() const override { return root_.string(); }

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace eng
