/*
 * Checks the file helpers against a real scratch folder: atomic writes, bounded reads, digests,
 * path joining and setting broken files aside. Refusals are checked through the empty result, and
 * in several tests also through the recent log, which is cleared just before the call so that
 * older lines cannot satisfy the check. Inputs sit on the edges of the rules, such as a size limit
 * one byte below the file's length.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include <fstream>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "tests/io/Scratch.h"

namespace fs = std::filesystem;
using namespace eng;

TEST(Files, WriteAtomicReplacesAndLeavesNoTemporary) {
  Scratch s;
  const fs::path f = s.dir / "sub" / "data.bin";  // folder made on demand
  // The explicit length keeps the NUL and the byte after it; without it the string would end at
  // "a".
  std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(Files::WriteFileAtomic(f, bytes));
  EXPECT_EQ(Files::ReadFile(f), bytes);
  ASSERT_TRUE(Files::WriteFileAtomic(f, "second"));
  EXPECT_EQ(Files::ReadFile(f), "second");
  // Counting the folder's entries finds a leftover temporary file whatever it is called.
  int entries = 0;
  for (auto& e : fs::directory_iterator(s.dir / "sub")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(Files, WriteAtomicFailureKeepsOldFileAndSaysSo) {
  Scratch s;
  // A folder in the way: rename cannot replace it, and nothing may be half-written.
  const fs::path f = s.dir / "taken";
  fs::create_directories(f / "inside");
  log::ClearRecent();
  EXPECT_FALSE(Files::WriteFileAtomic(f, "x"));
  EXPECT_TRUE(fs::is_directory(f / "inside"));
  ASSERT_FALSE(log::Recent().empty());
  EXPECT_NE(log::Recent().back().find("taken"), std::string::npos);
  for (auto& e : fs::directory_iterator(s.dir))
    EXPECT_EQ(e.path().filename(), "taken") << "temporary file left behind";
}

TEST(Files, ReadMissingOrFolderIsEmpty) {
  Scratch s;
  // A failed read gives an empty optional, which differs from the empty string an empty file would
  // give.
  EXPECT_FALSE(Files::ReadFile(s.dir / "nope"));
  EXPECT_FALSE(Files::ReadFile(s.dir));
  EXPECT_FALSE(Files::Md5HexOfFile(s.dir / "nope"));
}

TEST(Files, Md5KnownDigests) {
  struct Case {
    std::string in, md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Files::Md5Hex(c.in), c.md5) << c.in;
}

TEST(Files, Md5OfFileMatchesMd5OfBytesAcrossChunks) {
  Scratch s;
  std::string big;
  // The pattern repeats every 251 bytes, which is out of step with power-of-two chunk sizes, so a
  // chunk read twice or out of order would change the digest.
  for (int i = 0; i < 200000; ++i) big += char(i * 31 % 251);  // spans several read chunks
  ASSERT_TRUE(Files::WriteFileAtomic(s.dir / "big", big));
  EXPECT_EQ(Files::Md5HexOfFile(s.dir / "big"), Files::Md5Hex(big));
}

TEST(Files, SafeJoinStaysInsideBase) {
  const fs::path base = "/data/downloads";
  struct Case {
    const char* rel;
    const char* expect;  // nullptr: refused
  } cases[] = {
      {"level1/song.ogg", "/data/downloads/level1/song.ogg"},
      {"./a//b/./c", "/data/downloads/a/b/c"},
      {"a..b/c..", "/data/downloads/a..b/c.."},
      {"..", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"a\\..\\..\\x", nullptr},
      {"", nullptr},
      {"./", nullptr},
  };
  // Dots count only as a whole path component, so "a..b" passes while ".." is refused. "a/.." is
  // refused although it only leads back to the base, and so are "" and "./", which name nothing
  // below it.
  for (const auto& c : cases) {
    auto got = Files::SafeJoin(base, c.rel);
    if (c.expect) {
      ASSERT_TRUE(got) << c.rel;
      EXPECT_EQ(*got, fs::path(c.expect)) << c.rel;
    } else {
      EXPECT_FALSE(got) << c.rel;
    }
  }
  // The length of 8 carries the view past the NUL to the ".." parts; a plain literal would be cut
  // to "a".
  EXPECT_FALSE(Files::SafeJoin(base, std::string_view("a\0/../..", 8)));
}

TEST(Files, SetAsideKeepsTheBytes) {
  Scratch s;
  const fs::path f = s.dir / "x.json";
  std::ofstream(f) << "{broken";
  auto copy = Files::SetAside(f, /*keepOriginal=*/true);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(fs::exists(f));
  // The second call takes the default and moves the file, so the original name is free afterwards.
  auto moved = Files::SetAside(f);
  ASSERT_TRUE(moved);
  EXPECT_NE(*copy, *moved);  // same millisecond must not clobber the first copy
  EXPECT_FALSE(fs::exists(f));
  EXPECT_EQ(Files::ReadFile(*copy), "{broken");
  EXPECT_EQ(Files::ReadFile(*moved), "{broken");
  EXPECT_TRUE(moved->filename().string().starts_with("x.json.broken-"));
}

TEST(Files, ReadRefusesSpecialAndOversizedFilesWithoutBlocking) {
  Scratch s;
  ASSERT_EQ(::mkfifo((s.dir / "fifo").c_str(), 0644), 0);  // no writer: a plain open blocks
  std::ofstream(s.dir / "big.bin") << std::string(4096, 'x');
  struct Case {
    fs::path path;
    size_t cap;
    const char* expect;
  };
  const Case cases[] = {
      {s.dir, Files::kMaxReadBytes, "not a regular file"},
      {s.dir / "fifo", Files::kMaxReadBytes, "not a regular file"},
      {"/dev/zero", Files::kMaxReadBytes, "not a regular file"},  // endless: would exhaust memory
      {s.dir / "big.bin", 4095, "more than the 4095 allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    log::ClearRecent();
    EXPECT_FALSE(Files::ReadFile(c.path, c.cap));
    // Exactly one line is expected, so a refusal is neither silent nor reported twice.
    ASSERT_EQ(log::Recent().size(), 1u);
    EXPECT_NE(log::Recent()[0].find(c.expect), std::string::npos) << log::Recent()[0];
  }
  EXPECT_FALSE(Files::Md5HexOfFile(s.dir / "fifo"));
  // A file exactly as long as the limit is still read; with 4095 the same file was refused above.
  EXPECT_EQ(Files::ReadFile(s.dir / "big.bin", 4096)->size(), 4096u);
}

TEST(Files, ReadRangeStopsAtTheEndAndRefusesWhatReadFileRefuses) {
  Scratch s;
  std::ofstream(s.dir / "queue") << "one\ntwo\nthree\n";
  struct Case {
    uint64_t offset;
    size_t count;
    const char* expect;
  };
  // The file is 14 bytes long, so offset 14 is its exact end and offset 1000 is far past it. Both
  // give an empty text, and a count of 100 from offset 4 is cut to the 10 bytes left.
  const Case cases[] = {
      {0, 4, "one\n"}, {4, 100, "two\nthree\n"}, {14, 5, ""}, {1000, 5, ""}, {8, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // An empty optional does not equal "", so this also tells reading nothing from a refusal.
    EXPECT_EQ(Files::ReadRange(s.dir / "queue", c.offset, c.count), c.expect);
  }
  ASSERT_EQ(::mkfifo((s.dir / "fifo").c_str(), 0644), 0);
  EXPECT_FALSE(Files::ReadRange(s.dir / "fifo", 0, 10));
  EXPECT_FALSE(Files::ReadRange(s.dir / "absent", 0, 10));
}
