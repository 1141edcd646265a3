#pragma once
// Writes a zip file in one go, replacing the old one atomically: a player's imported level
// package (the same layout as the packages tools/pack builds). Entries keep the order given and
// carry a fixed date, so the same input gives the same bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

struct ZipEntry {
  std::string name;      ///< path inside the zip, '/' separated (checked: stays inside)
  std::string bytes;     ///< the entry's content
  bool compress = true;  ///< deflate; false stores it (already compressed: OGG, PNG)
};

class ZipWriter {
 public:
  /// Writes `entries` to `file`: a temporary file beside it is written and fsynced, then renamed
  /// over `file` and the folder fsynced, so a crash leaves the old file or the new one, never a
  /// part. Creates the folder. False with `error` set (and nothing left behind) when a name is
  /// unsafe or twice, or the disk refuses.
  static bool WriteAtomic(const std::filesystem::path& file, const std::vector<ZipEntry>& entries,
                          std::string& error);
};

}  // namespace eng
