// Level packages: a real zip written with libzip, opened from memory, mounted into the
// resources and the scene manager, and closed again.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/ContentPackage.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/ZipPackage.h"

namespace {

namespace fs = std::filesystem;

// Writes a zip holding `entries` (name, content) and returns its bytes. libzip stores names
// as given, so hostile names can be written too.
std::vector<char> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The process id in the name keeps test processes that run at the same time from writing over
  // each other's archive. Calls within one process share the path, so the file is removed both
  // before and after use.
  const fs::path file = fs::temp_directory_path() / ("vireon-ziptest-" + std::to_string(getpid()));
  fs::remove(file);
  int err = 0;
  // ZIP_CREATE accepts a path that does not exist yet, and ZIP_TRUNCATE drops any archive already
  // there, so the result holds the given entries and nothing else.
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, content] : entries) {
    // The source only points at the entry's text (the final 0 leaves ownership with the caller).
    // The text must stay alive until zip_close, and it does, because `content` refers into the
    // caller's `entries`.
    zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
    // zip_file_add returns the new entry's index, or -1 on failure, hence the check for 0 or more.
    // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing.
    EXPECT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE), 0) << name;
  }
  // libzip writes the archive to disk at this point, so the file cannot be read back any earlier.
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return bytes;
}

// Serves both as bytes to compare after a read and as a real scene of two objects for the scene
// manager to load.
const char* kScene = R"({"objects":[{"id":1,"name":"Line","position":[0,0.5,0]},
                                     {"id":2,"name":"Floor"}]})";

// Counts recent log lines by the word "package" in their text. The log is shared by the whole
// process, so a test calls ClearRecent first to count only what it caused itself.
size_t ErrorLines() {
  size_t n = 0;
  for (const auto& l : eng::log::Recent())
    if (l.find("package") != std::string::npos) ++n;
  return n;
}

// FilePath gives an entry as a real file on disk. Close deletes that file, and later Read and
// FilePath calls on the same object return nothing.
TEST(ZipPackage, ReadsEntriesAndExtractsFilesUntilClosed) {
  auto pkg = eng::ZipPackage::OpenMemory(
      "spring", MakeZip({{"Scenes/Spring.json", kScene}, {"Audios/Music/Spring.ogg", "OggS..."}}));
  ASSERT_TRUE(pkg);
  EXPECT_EQ(pkg->entries().size(), 2u);
  EXPECT_TRUE(pkg->Exists("Scenes/Spring.json"));
  EXPECT_FALSE(pkg->Exists("Scenes/Other.json"));
  // value_or turns a missing entry into an ordinary failed comparison; dereferencing an empty
  // optional would be undefined behaviour.
  EXPECT_EQ(pkg->Read("Scenes/Spring.json").value_or(""), kScene);
  auto file = pkg->FilePath("Audios/Music/Spring.ogg");
  ASSERT_TRUE(file);
  std::ifstream in(*file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "OggS...");
  pkg->Close();
  // `in` still has the file open here. POSIX lets a file's name go while a stream reads it, so the
  // check does not depend on closing the stream.
  EXPECT_FALSE(fs::exists(*file));
  EXPECT_FALSE(pkg->Read("Scenes/Spring.json"));
  EXPECT_FALSE(pkg->FilePath("Audios/Music/Spring.ogg"));
}

// Refusal works per entry: the archive opens and lists its one plain name. a/../../b.txt goes down
// one folder and up two, so it ends above the root, while a\..\c.txt is refused although it would
// climb no higher than the root.
TEST(ZipPackage, EntriesThatLeaveThePackageAreRefused) {
  eng::log::ClearRecent();
  auto pkg = eng::ZipPackage::OpenMemory("evil", MakeZip({{"../outside.txt", "x"},
                                                          {"/etc/abs.txt", "x"},
                                                          {"a/../../b.txt", "x"},
                                                          {"a\\..\\c.txt", "x"},
                                                          {"C:/d.txt", "x"},
                                                          {"ok/fine.txt", "fine"}}));
  ASSERT_TRUE(pkg);
  EXPECT_EQ(pkg->entries(), std::vector<std::string>{"ok/fine.txt"});
  EXPECT_EQ(pkg->Read("ok/fine.txt").value_or(""), "fine");
  EXPECT_FALSE(pkg->Read("../outside.txt"));
  EXPECT_FALSE(pkg->FilePath("../outside.txt"));
  EXPECT_EQ(ErrorLines(), 1u);  // one line for all five
}

TEST(ZipPackage, BytesThatAreNotAZipFailWithOneLine) {
  std::vector<char> good = MakeZip({{"Scenes/City.json", kScene}});
  // A zip without an archive comment ends in a 22-byte end record, so dropping 22 bytes removes
  // exactly that and leaves the entry and the directory whole. The half cut loses the record too.
  const std::vector<std::pair<const char*, std::vector<char>>> cases = {
      {"empty", {}},
      {"text", std::vector<char>{'h', 'e', 'l', 'l', 'o', ' ', 'z', 'i', 'p'}},
      {"truncated", std::vector<char>(good.begin(), good.begin() + good.size() / 2)},
      {"no end record", std::vector<char>(good.begin(), good.end() - 22)},
  };
  for (const auto& [what, bytes] : cases) {
    // Cleared for every case, so that the expected single line belongs to this input alone.
    eng::log::ClearRecent();
    EXPECT_FALSE(eng::ZipPackage::OpenMemory("city", bytes)) << what;
    EXPECT_EQ(ErrorLines(), 1u) << what;
  }
}

// The package is opened as "love story" but its entry is spelled "Love Story": the match ignores
// case, and the scene is then known by the entry's spelling.
TEST(ContentPackage, MountsTheSceneAndResourcesAndUnmountsOnClose) {
  eng::World world;
  eng::SceneManager scenes(world);
  eng::Resources resources;
  auto pkg = eng::ContentPackage::Open(
      "love story",
      MakeZip({{"Scenes/Love Story.json", kScene},
               {"Scenes/Minuet.json", kScene},  // another level's scene: not mounted
               {"GameData/Extra.json", R"({"a":1})"}}),
      &resources, &scenes);
  ASSERT_TRUE(pkg);
  EXPECT_EQ(pkg->scenes(), std::vector<std::string>{"Love Story"});
  EXPECT_TRUE(scenes.CanLoad("Love Story"));
  EXPECT_FALSE(scenes.CanLoad("Minuet"));
  // Resources are asked for without the .json ending that the entry carries in the zip.
  EXPECT_EQ(resources.LoadText("GameData/Extra").value_or(""), R"({"a":1})");
  ASSERT_TRUE(scenes.LoadScene("Love Story"));
  EXPECT_EQ(scenes.activeSceneName(), "Love Story");

  // Closes while the package's own scene is the active one; afterwards neither that scene nor the
  // resource can be loaded through the mounts.
  pkg->Close();
  EXPECT_FALSE(scenes.CanLoad("Love Story"));
  EXPECT_FALSE(resources.LoadText("GameData/Extra"));
  pkg->Close();  // twice is fine
}

// A package must hold the scene it is named after: "city" with only a Spring scene gives null and
// one log line.
TEST(ContentPackage, APackageWithoutItsSceneDoesNotOpen) {
  eng::World world;
  eng::SceneManager scenes(world);
  eng::Resources resources;
  eng::log::ClearRecent();
  auto pkg = eng::ContentPackage::Open("city", MakeZip({{"Scenes/Spring.json", kScene}}),
                                       &resources, &scenes);
  EXPECT_FALSE(pkg);
  EXPECT_EQ(ErrorLines(), 1u);
  EXPECT_FALSE(scenes.CanLoad("Spring"));  // nothing of it stays mounted
  EXPECT_FALSE(resources.Exists("Scenes/Spring"));
}

}  // namespace

namespace {

// A zip of one entry, stored (not compressed, so its bytes can be changed in place) or deflated.
std::vector<char> MakeStoredZip(const std::string& name, const std::string& content,
                                zip_int32_t method = ZIP_CM_STORE) {
  // The prefix differs from MakeZip's, so the two helpers never share a file.
  const fs::path file =
      fs::temp_directory_path() / ("vireon-ziptest-s-" + std::to_string(getpid()));
  fs::remove(file);
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
  const zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW);
  // Left to its default, libzip would normally deflate the entry, and a test could not find the
  // plain text in the archive. The final 0 asks for the method's default level.
  EXPECT_EQ(zip_set_file_compression(z, zip_uint64_t(i), method, 0), 0);
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return bytes;
}

}  // namespace

// Opening does not check an entry's data; Read and FilePath do, and both return nothing on a
// mismatch.
TEST(ZipPackage, EntryWhoseBytesDoNotMatchItsChecksumIsRefused) {
  const std::string content = "{\"objects\":[{\"name\":\"Floor\"}]}";
  std::vector<char> bytes = MakeStoredZip("Scenes/Spring.json", content);
  // Change one byte of the stored entry: the archive still opens, the CRC no longer matches.
  auto at = std::search(bytes.begin(), bytes.end(), content.begin(), content.end());
  // The search yields end() if the text is not in the archive as it stands. The write below would
  // then be out of bounds, so the test has to stop here.
  ASSERT_NE(at, bytes.end());
  // Offset 20 is the quote that opens "Floor". Replacing one byte with another keeps the sizes and
  // offsets in the headers true, which leaves the checksum as the only thing that disagrees.
  at[20] = 'X';
  auto pkg = eng::ZipPackage::OpenMemory("spring", bytes);
  ASSERT_TRUE(pkg);
  eng::log::ClearRecent();
  EXPECT_FALSE(pkg->Read("Scenes/Spring.json"));
  ASSERT_EQ(eng::log::Recent().size(), 1u);
  EXPECT_NE(eng::log::Recent()[0].find("damaged"), std::string::npos) << eng::log::Recent()[0];
  EXPECT_FALSE(pkg->FilePath("Scenes/Spring.json"));
  // The untouched archive reads.
  auto good = eng::ZipPackage::OpenMemory("spring", MakeStoredZip("Scenes/Spring.json", content));
  EXPECT_EQ(good->Read("Scenes/Spring.json").value_or(""), content);
}

// Deflated entries (a level's scene) are inflated in one call: their text comes back whole,
// and a changed byte anywhere in the deflated data is refused as damage, never misread.
TEST(ZipPackage, DeflatedEntryReadsWholeAndAnyChangedByteIsRefused) {
  std::string content = "{\"objects\":[";
  for (int i = 0; i < 400; ++i)
    content += "{\"name\":\"Tile\",\"position\":[" + std::to_string(i % 7) + ",0," +
               std::to_string(i * 5) + "]},";
  // The empty object follows the last tile's comma, which would otherwise make the JSON invalid.
  content += "{}]}";
  const std::vector<char> bytes = MakeStoredZip("Scenes/Spring.json", content, ZIP_CM_DEFLATE);
  ASSERT_LT(bytes.size(), content.size() / 2);  // deflated indeed
  auto good = eng::ZipPackage::OpenMemory("spring", bytes);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->Read("Scenes/Spring.json").value_or(""), content);
  // The deflated data follow the 30-byte local header, the name and the extra field.
  const size_t start = 30 + size_t(uint8_t(bytes[26]) | uint8_t(bytes[27]) << 8) +
                       size_t(uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8);
  // The packed size is a little-endian field of four bytes at offset 18. The low two suffice,
  // since the whole text is about 15 KB, below 65536; bytes 0x34 0x02 would give 0x0234 = 564.
  const size_t packed = size_t(uint8_t(bytes[18]) | uint8_t(bytes[19]) << 8);
  // More than 16 bytes also makes the three offsets below distinct: 17 would give 0, 8 and 16 from
  // the start.
  ASSERT_GT(packed, 16u);
  for (size_t at : {start, start + packed / 2, start + packed - 1}) {
    SCOPED_TRACE(at);
    std::vector<char> changed = bytes;
    // XOR with 0x20 flips one bit, so the byte is certain to change, which storing a fixed value
    // could not promise.
    changed[at] ^= 0x20;
    auto pkg = eng::ZipPackage::OpenMemory("spring", changed);
    ASSERT_TRUE(pkg);
    eng::log::ClearRecent();
    EXPECT_FALSE(pkg->Read("Scenes/Spring.json"));
    ASSERT_EQ(eng::log::Recent().size(), 1u);
    EXPECT_NE(eng::log::Recent()[0].find("damaged"), std::string::npos) << eng::log::Recent()[0];
  }
}

// A package file is mapped, not read: entries read as from memory, a download renamed over the
// file leaves the open package reading its own bytes, and files that are no zip are refused.
TEST(ZipPackage, OpenedFromAFileReadsItsBytesAndOutlivesAReplacement) {
  const fs::path dir = fs::temp_directory_path() / ("vireon-zipfile-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the next step opens it.
  const auto write = [](const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  };
  const std::string content = "{\"objects\":[{\"name\":\"Floor\"}]}";
  const fs::path file = dir / "spring";
  write(file, MakeStoredZip("Scenes/Spring.json", content, ZIP_CM_DEFLATE));
  auto pkg = eng::ZipPackage::OpenFile(file);
  ASSERT_TRUE(pkg);
  EXPECT_EQ(pkg->size(), fs::file_size(file));
  // The replacement is built beside the file and renamed, because writing into `spring` itself
  // would alter the mapped bytes. The rename only moves the name; the old file's data last as long
  // as the mapping.
  write(dir / "next", MakeStoredZip("Scenes/Spring.json", "{\"objects\":[]}"));
  fs::rename(dir / "next", file);
  EXPECT_EQ(pkg->Read("Scenes/Spring.json").value_or(""), content);
  // A fresh open by the same path sees the new archive while `pkg` still reads the old one.
  EXPECT_EQ(eng::ZipPackage::OpenFile(file)->Read("Scenes/Spring.json").value_or(""),
            "{\"objects\":[]}");

  std::vector<char> cut = MakeStoredZip("Scenes/Spring.json", content);
  cut.resize(cut.size() / 2);
  write(dir / "empty", {});
  write(dir / "cut", cut);
  fs::create_directories(dir / "folder");
  // Zero bytes, half an archive, a directory and a path with nothing there must all give null.
  for (const char* name : {"empty", "cut", "folder", "missing"}) {
    SCOPED_TRACE(name);
    eng::log::ClearRecent();
    EXPECT_FALSE(eng::ZipPackage::OpenFile(dir / name));
    EXPECT_GE(eng::log::Recent().size(), 1u);
  }
  fs::remove_all(dir);
}
