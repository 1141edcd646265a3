/*
 * Reads, writes and hashes whole files through POSIX descriptors, so that odd file types, short
 * transfers and power cuts are handled in one place. ReadFile and ReadRange both open through
 * OpenRegular, which settles type and size on the descriptor, and then hand that descriptor to
 * ReadAt, which closes it. WriteFileAtomic builds a complete temporary file beside the target and
 * renames it into place, while SetAside gives a damaged file a new name or a copy. The MD5
 * functions share one begin and end pair. The only state kept between calls is the counter that
 * numbers temporary files.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "engine/io/Log.h"

namespace eng::Files {
namespace fs = std::filesystem;

namespace {

// write() may take fewer bytes than offered, so the loop moves on by what was taken: of 10 bytes
// with 4 accepted, the next call offers the remaining 6. Empty input succeeds without a call. On
// failure errno is left for the caller to report.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal arrived before anything was written; the same bytes are offered again.
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

bool fsyncFolder(const fs::path& folder) {
  // The parent of a bare file name such as "a.txt" is an empty path, which open() would reject, so
  // it is taken as the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Each byte becomes two digits, high half first: 0x3f gives 3 and 15, written "3f".
std::string hex(const unsigned char* digest, unsigned len) {
  static const char* digits = "0123456789abcdef";
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
  return out;
}

// Lets MdCtx free the OpenSSL context on every return path, early ones included.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Gives a null pointer when the context cannot be allocated or started, so callers test one thing
// before feeding it bytes.
MdCtx md5Begin() {
  MdCtx ctx(EVP_MD_CTX_new());
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
  return ctx;
}

// Finishes the digest but leaves the context to its owner. MD5 fills 16 bytes of the buffer, hence
// 32 digits; a failure gives an empty string.
std::string md5End(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) return {};
  return hex(digest, len);
}

}  // namespace

bool FsyncFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // close() may overwrite errno, and SetAside builds its error from errno after this returns
  // false.
  int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

bool FsyncFolder(const fs::path& folder) {
  return fsyncFolder(folder);
}

// The checks use fstat on the open descriptor, not the path, so what was checked is what gets read
// even if the name is replaced meanwhile. A file of exactly maxBytes is accepted.
int OpenRegular(const fs::path& path, uint64_t& size, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a folder, so the file is just as absent as with
    // ENOENT.
    if (errno != ENOENT && errno != ENOTDIR)
      log::Warn("Files: cannot open {}: {}", path.string(), std::strerror(errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    log::Warn("Files: {} is not a regular file; not read", path.string());
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  if (size > maxBytes) {
    ::close(fd);
    log::Warn("Files: {} holds {} bytes, more than the {} allowed; not read", path.string(), size,
              maxBytes);
    return -1;
  }
  return fd;
}

namespace {

// `count` bytes from `offset` into a string (fewer if the file ends first); closes `fd`.
std::optional<std::string> ReadAt(int fd, const fs::path& path, off_t offset, size_t count) {
  std::string bytes(count, '\0');
  size_t got = 0;
  bool ok = true;
  while (got < bytes.size()) {
    // pread may return less than asked. For 100 bytes with 60 delivered, the next call asks for 40
    // at offset + 60.
    ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, offset + off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;  // shrank while read: keep what is there
    got += size_t(n);
  }
  // Kept before close(), which could replace the reason logged below.
  const int err = errno;
  ::close(fd);
  if (!ok) {
    log::Warn("Files: cannot read {}: {}", path.string(), std::strerror(err));
    return std::nullopt;
  }
  // Cuts off the zero filling that no read has replaced when the file ended early.
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::optional<std::string> ReadFile(const fs::path& path, size_t maxBytes) {
  uint64_t size = 0;
  const int fd = OpenRegular(path, size, maxBytes);
  if (fd < 0) return std::nullopt;
  // The size has passed the maxBytes check, so the cast to size_t loses nothing. Bytes appended
  // after the file was opened are not read.
  return ReadAt(fd, path, 0, static_cast<size_t>(size));
}

std::optional<std::string> ReadRange(const fs::path& path, uint64_t offset, size_t count) {
  uint64_t end = 0;
  const int fd = OpenRegular(path, end);
  if (fd < 0) return std::nullopt;
  // In a 10-byte file, offset 8 with count 5 gives min(5, 2) = 2 bytes. Offset 12 gives 0, so the
  // result is an empty string and not nullopt. Testing offset first keeps end - offset from
  // wrapping around.
  const size_t n = offset >= end ? 0 : static_cast<size_t>(std::min<uint64_t>(count, end - offset));
  return ReadAt(fd, path, static_cast<off_t>(std::min(offset, end)), n);
}

// For "prefs.json" this gives ".prefs.json.tmp-". WriteFileAtomic adds the process id and a
// number, and the preferences store finds leftovers by this prefix, so both depend on the same
// form.
std::string TempPrefix(const fs::path& path) {
  std::string prefix(".");
  prefix += path.filename().string();
  prefix += ".tmp-";
  return prefix;
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const fs::path folder = path.parent_path();
  std::error_code ec;
  // An error here is not examined, because opening the temporary file then fails and reports it.
  if (!folder.empty()) fs::create_directories(folder, ec);
  // Unique per process and call, so two writers never share a temporary file.
  const fs::path tmp = folder / (TempPrefix(path) + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)));
  // O_EXCL refuses a name that already exists instead of writing into another file.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::Error("Files: cannot write {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  // Names the step last attempted, for the log line if it fails.
  const char* step = "write";
  bool ok = writeAll(fd, bytes);
  if (ok) {
    step = "fsync";
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an incomplete file.
    ok = ::fsync(fd) == 0;
  }
  int err = errno;
  // A close error counts only if nothing failed earlier, so the first failure keeps its own step
  // and errno.
  if (::close(fd) != 0 && ok) {
    step = "close";
    ok = false;
    err = errno;
  }
  if (ok) {
    step = "rename";
    ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    log::Error("Files: cannot write {} ({} failed: {})", path.string(), step, std::strerror(err));
    return false;
  }
  // Without this the rename itself may not survive a power cut.
  if (!fsyncFolder(folder)) {
    // The rename has already happened here, so this false means that the new file may not last
    // through a power cut, not that the old one is still in place.
    log::Error("Files: wrote {} but could not fsync its folder: {}", path.string(),
               std::strerror(errno));
    return false;
  }
  return true;
}

std::optional<fs::path> SetAside(const fs::path& path, bool keepOriginal) {
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  std::error_code ec;
  fs::path aside;
  // The first free name wins: ".broken-1700000000000", then the same with "-1", "-2" and so on if
  // files were set aside within one millisecond. An error from exists() also ends the search, and
  // the copy or rename then decides the outcome.
  for (int n = 0;; ++n) {
    // Appended piece by piece: `"-" + std::to_string(n)` trips a GCC 12 -Wrestrict false alarm.
    std::string suffix = ".broken-";
    suffix += std::to_string(ms);
    if (n) {
      suffix += '-';
      suffix += std::to_string(n);
    }
    aside = path;
    aside += suffix;
    if (!fs::exists(aside, ec)) break;
  }
  if (keepOriginal) {
    fs::copy_file(path, aside, ec);
    // The copy is the only intact version once the original is rewritten: on disk first.
    if (!ec && !FsyncFile(aside)) ec = std::error_code(errno, std::generic_category());
  } else {
    fs::rename(path, aside, ec);
  }
  if (ec) {
    log::Error("Files: cannot set {} aside as {}: {}", path.string(), aside.string(), ec.message());
    return std::nullopt;
  }
  fsyncFolder(path.parent_path());
  return aside;
}

std::string Md5Hex(std::string_view bytes) {
  MdCtx ctx = md5Begin();
  if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) {
    log::Error("Files: MD5 is not available");
    return {};
  }
  return md5End(ctx.get());
}

// Holds one 65,536-byte chunk at a time, whatever the file's size. Unlike OpenRegular, it logs
// nothing for a file that is absent or not regular.
std::optional<std::string> Md5HexOfFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  MdCtx ctx = md5Begin();
  if (!ctx) {
    ::close(fd);
    log::Error("Files: MD5 is not available");
    return std::nullopt;
  }
  std::string chunk(1 << 16, '\0');
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    EVP_DigestUpdate(ctx.get(), chunk.data(), size_t(n));
  }
  ::close(fd);
  // A digest of the part read so far would look like a valid one, so a read error discards it.
  if (!ok) return std::nullopt;
  return md5End(ctx.get());
}

std::optional<std::string> NormalizeRelative(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  if (relative.find('\\') != relative.npos || relative.find('\0') != relative.npos)
    return std::nullopt;
  std::string out;
  size_t start = 0;
  // The step past each separator puts start at size + 1 after the last part, which ends the loop.
  // In "a//b" the parts are "a", "" and "b", and the empty one is dropped.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == relative.npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // Refused even where it would stay inside, as in "a/../b", so no depth has to be tracked.
    if (part == "..") return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  // Input such as "." or "./" has no part left and would otherwise name the base folder itself.
  if (out.empty()) return std::nullopt;
  return out;
}

// Works on the text alone and does not consult the file system, so the path need not exist.
std::optional<fs::path> SafeJoin(const fs::path& base, std::string_view relative) {
  auto norm = NormalizeRelative(relative);
  if (!norm) return std::nullopt;
  return base / *norm;
}

}  // namespace eng::Files
