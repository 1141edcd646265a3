/*
 * Builds an archive from in-memory entries and puts it in place of the target in one step. Names
 * are checked before the disk is touched; then libzip fills a temporary file, which is flushed and
 * renamed over the target. From zip_open on, errors leave through one helper that stores the
 * message and removes the temporary file.
 */
#include "engine/io/ZipWriter.h"

#include <unistd.h>

#include <cstdio>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <zip.h>

#include "engine/io/Files.h"
#include "engine/io/ZipPackage.h"

namespace eng {
namespace {

// 2020-01-01 00:00 UTC, the date tools/pack gives its entries.
constexpr time_t kFixedDate = 1577836800;

}  // namespace

bool ZipWriter::WriteAtomic(const std::filesystem::path& file, const std::vector<ZipEntry>& entries,
                            std::string& error) {
  std::set<std::string> seen;
  for (const ZipEntry& e : entries) {
    if (!ZipPackage::IsSafeEntryName(e.name)) {
      error = fmt::format("entry name '{}' would leave the package", e.name);
      return false;
    }
    if (!seen.insert(e.name).second) {
      error = fmt::format("entry '{}' is there twice", e.name);
      return false;
    }
  }
  std::error_code ec;
  const std::filesystem::path folder = file.parent_path();
  // A bare file name such as "a.zip" has no parent, so the temporary file goes to the current
  // directory and no folder is made or flushed.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = fmt::format("cannot make the folder {}: {}", folder.string(), ec.message());
    return false;
  }
  // It must share the target's folder: rename replaces a file atomically only within one file
  // system. The process id keeps two processes from writing the same temporary file.
  const std::filesystem::path tmp =
      folder / (Files::TempPrefix(file) + std::to_string(static_cast<long>(getpid())));
  // Callers format `why` before this runs, because the removal overwrites `ec`.
  auto fail = [&](std::string why) {
    error = std::move(why);
    std::filesystem::remove(tmp, ec);
    return false;
  };
  int zerr = 0;
  zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!z) return fail(fmt::format("cannot write {} (libzip error {})", tmp.string(), zerr));
  for (const ZipEntry& e : entries) {
    // The source reads the entry's bytes at zip_close; `entries` outlives it.
    zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
    const zip_int64_t idx = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      // libzip owns the source only after a successful add, so a refused one is freed here.
      if (src) zip_source_free(src);
      // The text is taken before zip_discard, which frees the handle it is read from.
      const std::string why = fmt::format("cannot add {}: {}", e.name, zip_strerror(z));
      zip_discard(z);
      return fail(why);
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(idx),
                             e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, e.compress ? 9 : 0);
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), kFixedDate, 0);
  }
  // The archive is written here; on failure the handle stays open and must be discarded.
  if (zip_close(z) != 0) {
    const std::string why = fmt::format("cannot write {}: {}", tmp.string(), zip_strerror(z));
    zip_discard(z);
    return fail(why);
  }
  // Flushing before the rename keeps a crash from leaving the new name on incomplete data.
  if (!Files::FsyncFile(tmp)) return fail(fmt::format("cannot flush {}", tmp.string()));
  std::filesystem::rename(tmp, file, ec);
  if (ec) return fail(fmt::format("cannot rename into {}: {}", file.string(), ec.message()));
  if (!folder.empty()) Files::FsyncFolder(folder);
  return true;
}

}  // namespace eng
