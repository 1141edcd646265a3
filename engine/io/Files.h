#pragma once
// Whole-file reads, durable atomic replacement, MD5 and a path join that stays inside its base.
// Shared by the preferences store, the download manager and level packages.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace eng::Files {

/// Largest file ReadFile takes unless told otherwise: far above any level package, record or
/// picture the game keeps, far below what would exhaust a phone's memory.
inline constexpr size_t kMaxReadBytes = size_t(512) << 20;

/// The whole file as bytes, read with one sized read; nullopt if it is missing or cannot be
/// read (nothing is logged: a missing file is often expected). Only regular files are read: a
/// folder, a FIFO, a socket or a device in its place is refused with one log line without
/// blocking, as is a file larger than `maxBytes` (before anything is read).
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    size_t maxBytes = kMaxReadBytes);

/// A read-only descriptor of the regular file at `path` and its size, or -1: silently when it is
/// missing, with one log line when it cannot be opened, is not a regular file (opened without
/// blocking, so a FIFO in its place never waits) or holds more than `maxBytes`. The caller
/// closes it.
int OpenRegular(const std::filesystem::path& path, uint64_t& size,
                size_t maxBytes = std::numeric_limits<size_t>::max());

/// Up to `count` bytes of a regular file from byte `offset` (fewer at its end, none past it),
/// for files read piece by piece such as an append-only queue. nullopt and log lines as
/// ReadFile: missing, not a regular file, or unreadable.
std::optional<std::string> ReadRange(const std::filesystem::path& path, uint64_t offset,
                                     size_t count);

/// Replaces `path` with `bytes` so that a crash at any moment leaves either the old file or the
/// new one, and a crash after this returned true keeps the new one: a temporary file in the
/// same folder is written, flushed and fsynced, renamed over `path`, then the folder is
/// fsynced. Creates the folder if needed. On failure logs one line, removes the temporary
/// file, leaves the old file untouched and returns false.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

/// Moves an unreadable file aside as "<name>.broken-<ms since 1970>" (copies it when
/// `keepOriginal`), so it is never overwritten without a copy. Returns the copy's path, or
/// nullopt after logging why it could not be made.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& path,
                                              bool keepOriginal = false);

/// fsync of one file (its bytes reach the disk); false with errno set when it fails.
bool FsyncFile(const std::filesystem::path& path);
/// fsync of a folder, so a rename or a new entry in it survives a power cut.
bool FsyncFolder(const std::filesystem::path& folder);

/// The prefix of the temporary files WriteFileAtomic leaves behind if killed mid-write:
/// ".<name>.tmp-". Owners of a file may remove such leftovers when they load it.
std::string TempPrefix(const std::filesystem::path& path);

/// MD5 of the bytes as 32 lowercase hex digits (empty, with a log line, if OpenSSL fails).
std::string Md5Hex(std::string_view bytes);
/// MD5 of a file's contents, read in chunks; nullopt if it cannot be read.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path);

/// `base` joined with a relative path given with '/' separators (from a package entry, a URL
/// or a resource name). Refuses (nullopt) an empty or absolute path, a ".." part, a backslash
/// or a NUL byte, so the result always lies inside `base`. "." and empty parts are skipped.
/// Nothing is logged; callers say what they refused.
std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& base,
                                              std::string_view relative);

/// The same check on its own: the normalised relative path ("a/./b//c" -> "a/b/c"), or
/// nullopt when SafeJoin would refuse it.
std::optional<std::string> NormalizeRelative(std::string_view relative);

}  // namespace eng::Files
