/*
 * Checks that packages are written whole or not at all: entries read back with the chosen
 * compression, refused input leaves the previous file in place, and equal input gives equal files.
 * Packages go out through ZipWriter::WriteAtomic and come back through ZipPackage, through libzip
 * directly where the compression method matters, and as raw bytes where two files are compared.
 */
#include <zip.h>

#include <gtest/gtest.h>

#include "../io/Scratch.h"
#include "engine/io/ZipPackage.h"
#include "engine/io/ZipWriter.h"

using eng::ZipEntry;
using eng::ZipWriter;

TEST(ZipWriter, WritesEntriesThatReadBackStoredOrDeflated) {
  Scratch s;
  const auto file = s.dir / "MyMusic" / "pkg";
  std::string error;
  // 50000 equal bytes deflate to far less than the 1000 checked below, while stored they would
  // keep their full size.
  const std::string big(50000, 'a');
  ASSERT_TRUE(ZipWriter::WriteAtomic(
      file, {{"Audios/Music/x.ogg", "OggS-bytes", false}, {"Scenes/x.json", big, true}}, error))
      << error;
  auto zip = eng::ZipPackage::OpenFile(file);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->entries(), (std::vector<std::string>{"Audios/Music/x.ogg", "Scenes/x.json"}));
  EXPECT_EQ(zip->Read("Scenes/x.json"), big);
  EXPECT_EQ(zip->Read("Audios/Music/x.ogg"), "OggS-bytes");
  // The song is stored (played from the package), the scene deflated.
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
  ASSERT_TRUE(z);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(z, "Audios/Music/x.ogg", 0, &st), 0);
  EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
  ASSERT_EQ(zip_stat(z, "Scenes/x.json", 0, &st), 0);
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  EXPECT_LT(st.comp_size, 1000u);
  zip_close(z);
  // Only the package: no temporary file beside it.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(s.dir / "MyMusic")) ++files;
  EXPECT_EQ(files, 1);
}

TEST(ZipWriter, RefusesUnsafeOrDoubleNamesAndKeepsTheOldFile) {
  Scratch s;
  const auto file = s.dir / "pkg";
  std::string error;
  ASSERT_TRUE(ZipWriter::WriteAtomic(file, {{"a.txt", "old", true}}, error));
  // In order: a path that climbs out of the package, an absolute path, a backslash, and one name
  // used twice.
  for (const std::vector<ZipEntry>& bad : std::vector<std::vector<ZipEntry>>{
           {{"../evil", "x", true}},
           {{"/abs", "x", true}},
           {{"a\\b", "x", true}},
           {{"a.txt", "1", true}, {"a.txt", "2", true}},
       }) {
    // Cleared so that a message from the round before cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(ZipWriter::WriteAtomic(file, bad, error)) << bad.front().name;
    EXPECT_FALSE(error.empty());
  }
  auto zip = eng::ZipPackage::OpenFile(file);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->Read("a.txt"), "old");
}

TEST(ZipWriter, SameInputSameBytes) {
  Scratch s;
  std::string error;
  const std::vector<ZipEntry> entries = {{"a.json", "{\"x\":1}", true}, {"b.ogg", "zz", false}};
  ASSERT_TRUE(ZipWriter::WriteAtomic(s.dir / "one", entries, error));
  ASSERT_TRUE(ZipWriter::WriteAtomic(s.dir / "two", entries, error));
  // Raw bytes are compared, as reading through ZipPackage would hide differences in the zip
  // headers, such as entry times.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(s.dir / "one"), read(s.dir / "two"));
}
