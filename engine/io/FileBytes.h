#pragma once
// The bytes of a file a reader keeps whole (a level package): either a buffer it was given or
// the file mapped read-only, so only the pages actually read (the scene, not the song beside
// it) are ever loaded. Move-only; a mapping goes when the last owner does.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace eng {

class FileBytes {
 public:
  FileBytes() = default;
  /// Takes over a buffer (tests, memory packages).
  FileBytes(std::vector<char> bytes);  // NOLINT: implicit, so a buffer passes where bytes go
  ~FileBytes();
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  /// The whole regular file mapped read-only, one mapping of its size; nullopt as
  /// Files::ReadFile (missing silently, not regular, too large or unmappable with one log
  /// line). An empty file gives empty bytes. A file replaced by rename keeps this mapping valid.
  static std::optional<FileBytes> Map(const std::filesystem::path& path, size_t maxBytes);

  const char* data() const { return mapped_ ? mapped_ : buffer_.data(); }
  size_t size() const { return mapped_ ? mappedSize_ : buffer_.size(); }
  bool empty() const { return size() == 0; }
  bool mapped() const { return mapped_ != nullptr; }

 private:
  void Release();

  std::vector<char> buffer_;
  const char* mapped_ = nullptr;
  size_t mappedSize_ = 0;
};

}  // namespace eng
