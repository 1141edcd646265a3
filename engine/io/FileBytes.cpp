#include "engine/io/FileBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace eng {

FileBytes::FileBytes(std::vector<char> bytes) : buffer_(std::move(bytes)) {}

FileBytes::~FileBytes() {
  Release();
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : buffer_(std::move(other.buffer_)), mapped_(other.mapped_), mappedSize_(other.mappedSize_) {
  other.mapped_ = nullptr;
  other.mappedSize_ = 0;
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Release();
    buffer_ = std::move(other.buffer_);
    mapped_ = other.mapped_;
    mappedSize_ = other.mappedSize_;
    other.mapped_ = nullptr;
    other.mappedSize_ = 0;
  }
  return *this;
}

void FileBytes::Release() {
  if (mapped_) ::munmap(const_cast<char*>(mapped_), mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
}

std::optional<FileBytes> FileBytes::Map(const std::filesystem::path& path, size_t maxBytes) {
  uint64_t size = 0;
  const int fd = Files::OpenRegular(path, size, maxBytes);
  if (fd < 0) return std::nullopt;
  FileBytes bytes;
  if (size == 0) {  // nothing to map; the reader says the file is empty
    ::close(fd);
    return bytes;
  }
  // Private and read-only: the bytes are never written, and a package replaced by a download
  // is renamed into place, so this file's pages stay as they were.
  void* p = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
  const int err = errno;
  ::close(fd);
  if (p == MAP_FAILED) {
    log::Warn("Files: cannot read {}: {}", path.string(), std::strerror(err));
    return std::nullopt;
  }
  bytes.mapped_ = static_cast<const char*>(p);
  bytes.mappedSize_ = static_cast<size_t>(size);
  return bytes;
}

}  // namespace eng
