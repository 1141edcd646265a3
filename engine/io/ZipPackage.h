#pragma once
// A zip file mounted as a resource provider: a downloaded level package (its scene, song and
// pictures). Entries are read from memory; loaders that need a real file (audio) get the entry
// extracted into the package's own temporary folder, which goes when the package closes.
// Entry names that would leave the package (absolute, "..", backslashes) are refused at open.
// Thread-safe: scenes are read on a worker thread while the main thread loads clips.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileBytes.h"
#include "engine/io/ResourceProvider.h"

struct zip;
typedef struct zip zip_t;

namespace eng {

class ZipPackage : public ResourceProvider {
 public:
  /// Opens the zip held in `bytes` (taken over: a buffer or a mapped file). `name` names the
  /// package in log lines. nullptr and one log line when the bytes are not a readable zip.
  static std::shared_ptr<ZipPackage> OpenMemory(std::string name, FileBytes bytes);
  /// Maps the whole file read-only and opens it (only the entries read are ever paged in);
  /// nullptr and one log line when missing or not a zip.
  static std::shared_ptr<ZipPackage> OpenFile(const std::filesystem::path& file);

  ~ZipPackage() override;
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool Exists(std::string_view path) const override;
  std::optional<std::string> Read(std::string_view path) const override;
  /// Extracts the entry once into the package's temporary folder and returns that file.
  std::optional<std::filesystem::path> FilePath(std::string_view path) const override;
  std::string Describe() const override { return "package " + name_; }

  const std::string& name() const { return name_; }
  /// Size of the package file in bytes.
  size_t size() const { return bytes_.size(); }
  /// Accepted entry names (files only), in archive order.
  const std::vector<std::string>& entries() const { return entries_; }
  /// Closes the archive and removes every extracted file. Reads fail afterwards.
  void Close();
  bool closed() const;

  /// True for names that stay inside the package: relative, no "." or "..", '/' only.
  static bool IsSafeEntryName(std::string_view name);

 private:
  ZipPackage() = default;
  std::optional<std::string> ReadLocked(std::string_view path) const;
  std::optional<std::string> InflateLocked(const std::string& name, uint64_t size,
                                           uint64_t packedSize, uint32_t crc) const;

  std::string name_;
  FileBytes bytes_;
  std::vector<std::string> entries_;
  mutable std::mutex mutex_;
  zip_t* archive_ = nullptr;
  mutable std::filesystem::path extractDir_;
};

}  // namespace eng
