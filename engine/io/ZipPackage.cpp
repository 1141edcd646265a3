/*
 * Mounts a zip held in memory and serves its entries by name. OpenMemory has libzip check the
 * archive and builds the list of accepted names, which Exists and ReadLocked consult before
 * anything else. ReadLocked sends plain deflate entries through libdeflate and the rest through
 * libzip's own decoder; both ways check length and checksum. FilePath writes what ReadLocked
 * returns into a temporary folder for loaders that need a real file. One mutex covers the archive
 * handle and that folder, and Close ends both.
 */
#include "engine/io/ZipPackage.h"

#include <libdeflate.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace eng {
namespace {

// A downloaded file can claim any size for an entry; nothing a level holds comes near this.
constexpr zip_uint64_t kMaxEntryBytes = 256ull << 20;

}  // namespace

// Checks the name part by part between slashes. Refusing ':' also rules out drive-letter names
// such as "C:x".
bool ZipPackage::IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The <= gives the empty part after a trailing slash its own turn: for "a/" (size 2) the last
  // turn has start 2 and end 2, and start then becomes 3.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // Empty parts ("a//b") only as the trailing slash of a folder entry.
    if ((part.empty() && end != name.size()) || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::shared_ptr<ZipPackage> ZipPackage::OpenMemory(std::string name, FileBytes bytes) {
  std::shared_ptr<ZipPackage> p(new ZipPackage());
  p->name_ = std::move(name);
  // Moved into the package before libzip is given the address, because the open archive keeps
  // reading from this member.
  p->bytes_ = std::move(bytes);
  if (p->bytes_.empty()) {
    log::Error("package '{}' cannot be opened: the file is empty", p->name_);
    return nullptr;
  }
  zip_error_t error;
  zip_error_init(&error);
  // The buffer stays ours (freep 0); it lives as long as the package.
  zip_source_t* source = zip_source_buffer_create(p->bytes_.data(), p->bytes_.size(), 0, &error);
  if (!source) {
    log::Error("package '{}' cannot be opened: {}", p->name_, zip_error_strerror(&error));
    zip_error_fini(&error);
    return nullptr;
  }
  // ZIP_CHECKCONS makes libzip compare the archive's records with each other, so an inconsistent
  // zip fails here and not at some later read.
  p->archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!p->archive_) {
    log::Error("package '{}' is not a valid zip: {}", p->name_, zip_error_strerror(&error));
    // After a failed open the source is still ours to free; after a successful one the archive
    // owns it and zip_discard releases it.
    zip_source_free(source);
    zip_error_fini(&error);
    return nullptr;
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(p->archive_, 0);
  int refused = 0;
  std::string firstRefused;
  for (zip_int64_t i = 0; i < count; ++i) {
    // Names are taken as raw bytes, and the reads look them up with the same flag, so a listed
    // name matches its entry without any character set conversion.
    const char* entry = zip_get_name(p->archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!entry) continue;
    const std::string_view n(entry);
    if (!IsSafeEntryName(n)) {
      // Only the first refused name is kept, so an archive full of them still gives one log line.
      if (refused++ == 0) firstRefused = entry;
      continue;
    }
    // back() is valid here because IsSafeEntryName refuses empty names.
    if (n.back() == '/') continue;  // folder entry
    p->entries_.emplace_back(n);
  }
  if (refused > 0)
    log::Warn("package '{}': refused {} entr{} whose names leave the package (first: '{}')",
              p->name_, refused, refused == 1 ? "y" : "ies", firstRefused);
  return p;
}

std::shared_ptr<ZipPackage> ZipPackage::OpenFile(const std::filesystem::path& file) {
  auto bytes = FileBytes::Map(file, Files::kMaxReadBytes);
  if (!bytes) {
    log::Error("package '{}' cannot be opened: no such file or not readable", file.string());
    return nullptr;
  }
  return OpenMemory(file.filename().string(), std::move(*bytes));
}

ZipPackage::~ZipPackage() {
  Close();
}

// Can be called more than once: the destructor calls it again, and a null archive and an empty
// folder path leave nothing to do. Taking the lock makes it wait for a read in progress.
void ZipPackage::Close() {
  std::lock_guard lock(mutex_);
  if (archive_) {
    zip_discard(archive_);  // read-only: nothing to write back
    archive_ = nullptr;
  }
  if (!extractDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(extractDir_, ec);
    extractDir_.clear();
  }
}

bool ZipPackage::closed() const {
  std::lock_guard lock(mutex_);
  return archive_ == nullptr;
}

bool ZipPackage::Exists(std::string_view path) const {
  std::lock_guard lock(mutex_);
  if (!archive_) return false;
  for (const auto& e : entries_)
    if (e == path) return true;
  return false;
}

std::optional<std::string> ZipPackage::Read(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return ReadLocked(path);
}

// The caller must hold mutex_. It is not recursive, which is why FilePath calls this and not Read.
std::optional<std::string> ZipPackage::ReadLocked(std::string_view path) const {
  if (!archive_) return std::nullopt;
  bool listed = false;
  for (const auto& e : entries_)
    if (e == path) listed = true;
  if (!listed) return std::nullopt;
  const std::string name(path);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive_, name.c_str(), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  // Tested before any buffer is allocated, since the size is only the archive's claim.
  if (st.size > kMaxEntryBytes) {
    log::Warn("package '{}': '{}' claims {} bytes, more than any level holds", name_, name,
              st.size);
    return std::nullopt;
  }
  constexpr zip_uint64_t kDeflateStat =
      ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
  // The fast path needs all four fields to be valid, because it relies on the packed size, the
  // method, the checksum and the absence of encryption. Stored or encrypted entries, and those
  // with a packed size over the limit, go through libzip below.
  if ((st.valid & kDeflateStat) == kDeflateStat && st.comp_method == ZIP_CM_DEFLATE &&
      st.encryption_method == ZIP_EM_NONE && st.comp_size <= kMaxEntryBytes)
    return InflateLocked(name, st.size, st.comp_size, st.crc);
  zip_file_t* f = zip_fopen(archive_, name.c_str(), ZIP_FL_ENC_RAW);
  if (!f) {
    log::Warn("package '{}': cannot read '{}': {}", name_, name, zip_strerror(archive_));
    return std::nullopt;
  }
  std::string data(static_cast<size_t>(st.size), '\0');
  const zip_int64_t got = zip_fread(f, data.data(), st.size);
  // libzip compares the CRC only once a read reaches the end of the entry: ask for one byte
  // more, which must come back as a clean end (0), not as a CRC error (-1) or extra data.
  char extra = 0;
  const zip_int64_t tail = got >= 0 ? zip_fread(f, &extra, 1) : -1;
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size || tail != 0) {
    log::Warn("package '{}': '{}' is damaged (its checksum or length does not match)", name_, name);
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> ZipPackage::InflateLocked(const std::string& name, uint64_t size,
                                                     uint64_t packedSize, uint32_t crc) const {
  // The entry's deflated bytes as stored, inflated in one call into a buffer of the size the
  // archive gives (libdeflate, about twice zlib's speed); the checksum compared as libzip does.
  zip_file_t* f = zip_fopen(archive_, name.c_str(), ZIP_FL_ENC_RAW | ZIP_FL_COMPRESSED);
  if (!f) {
    log::Warn("package '{}': cannot read '{}': {}", name_, name, zip_strerror(archive_));
    return std::nullopt;
  }
  std::string packed(static_cast<size_t>(packedSize), '\0');
  const zip_int64_t got = zip_fread(f, packed.data(), packedSize);
  char extra = 0;
  const zip_int64_t tail = got >= 0 ? zip_fread(f, &extra, 1) : -1;
  zip_fclose(f);
  std::string data(static_cast<size_t>(size), '\0');
  // The packed data must have exactly the stated length: a short read or a byte left over counts
  // as damage.
  bool ok = got >= 0 && static_cast<zip_uint64_t>(got) == packedSize && tail == 0;
  if (ok) {
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    // With a null pointer for the actual size, libdeflate succeeds only if the output fills the
    // buffer exactly, so a wrong size claim fails too.
    ok = inflater &&
         libdeflate_deflate_decompress(inflater, packed.data(), packed.size(), data.data(),
                                       data.size(), nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(inflater);
  }
  if (!ok || libdeflate_crc32(0, data.data(), data.size()) != crc) {
    log::Warn("package '{}': '{}' is damaged (its checksum or length does not match)", name_, name);
    return std::nullopt;
  }
  return data;
}

std::optional<std::filesystem::path> ZipPackage::FilePath(std::string_view path) const {
  std::lock_guard lock(mutex_);
  if (!archive_) return std::nullopt;
  // The folder is made on first use, so a package whose entries are only read into memory creates
  // none.
  if (extractDir_.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vireon-package-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl holds the real folder name afterwards.
    if (!mkdtemp(tmpl.data())) {
      log::Warn("package '{}': no temporary folder for extracted files", name_);
      return std::nullopt;
    }
    extractDir_ = tmpl;
  }
  const std::filesystem::path out = extractDir_ / std::filesystem::path(std::string(path));
  std::error_code ec;
  if (std::filesystem::is_regular_file(out, ec)) return out;
  auto data = ReadLocked(path);
  if (!data) return std::nullopt;
  // Entry names may contain folders: "a/b.ogg" needs "a" to exist before the file can be opened.
  std::filesystem::create_directories(out.parent_path(), ec);
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  o.write(data->data(), static_cast<std::streamsize>(data->size()));
  if (!o) {
    log::Warn("package '{}': cannot extract '{}'", name_, std::string(path));
    return std::nullopt;
  }
  return out;
}

}  // namespace eng
