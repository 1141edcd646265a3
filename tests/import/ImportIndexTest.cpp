/*
 * Checks the list of imported songs kept as JSON in a data folder: how names are derived, how
 * entries are added or replaced, and what a read makes of bad input. Song() starts from
 * ImportIndex::Names, so its package, level and song names agree with the digest and difficulty.
 * The tests write through ImportIndex::Write or put raw text in place with WriteText, then read
 * the same folder back.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "../io/Scratch.h"
#include "game/mymusic/ImportIndex.h"

using vireon::ImportedSong;
using vireon::ImportIndex;
using vireon::SongDifficulty;

namespace {

const std::string kDigest = "0123456789abcdef0123456789abcdef";

ImportedSong Song(const std::string& title, SongDifficulty d, const std::string& digest = kDigest) {
  ImportedSong s = ImportIndex::Names(digest, d);
  s.title = title;
  s.artist = "Someone";
  s.duration = 61.5;
  s.loudnessLufs = -20.5;
  s.gainDb = 4.5;
  s.source = "song.flac";
  return s;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(ImportIndex, NamesFollowFromDigestAndDifficulty) {
  const ImportedSong s = ImportIndex::Names(kDigest, SongDifficulty::Hard);
  EXPECT_EQ(s.package, "MyMusic/" + kDigest + "-hard");
  EXPECT_EQ(s.levelName, "mymusic-" + kDigest + "-hard");
  EXPECT_EQ(s.songName, "MyMusic-" + kDigest + "-hard");
  EXPECT_EQ(ImportIndex::ParseDifficulty("EASY"), SongDifficulty::Easy);
  EXPECT_EQ(ImportIndex::ParseDifficulty("medium"), std::nullopt);
}

TEST(ImportIndex, RoundTripAndUpsertKeepsPlace) {
  Scratch s;
  std::vector<ImportedSong> songs;
  EXPECT_EQ(ImportIndex::Upsert(songs, Song("A", SongDifficulty::Normal)), 0u);
  EXPECT_EQ(ImportIndex::Upsert(songs, Song("A", SongDifficulty::Hard)), 1u);
  // Digest and difficulty form the key, not the title, so the changed title replaces entry 0
  // instead of adding a third.
  EXPECT_EQ(ImportIndex::Upsert(songs, Song("A again", SongDifficulty::Normal)), 0u);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].title, "A again");
  ASSERT_TRUE(ImportIndex::Write(s.dir, songs));
  EXPECT_EQ(ImportIndex::Read(s.dir), songs);
  EXPECT_TRUE(ImportIndex::Read(s.dir / "nowhere").empty());
}

TEST(ImportIndex, BadEntriesAreDroppedAndABrokenFileKept) {
  Scratch s;
  const auto file = ImportIndex::File(s.dir);
  // One good entry among entries without a key or pointing elsewhere.
  const std::string good = ImportIndex::ToJson({Song("Good", SongDifficulty::Easy)});
  // Cuts the 10 characters {"songs":[ from the front and ]} from the end, 12 in all, so that the
  // good entry can join a longer list. The last entry has a usable key, but its names differ from
  // those Names() gives for it.
  const std::string text = R"({"songs":[)" + good.substr(10, good.size() - 12) +
                           R"(,{"title":"no digest","difficulty":"easy"},)"
                           R"({"digest":")" +
                           kDigest +
                           R"(","difficulty":"normal",)"
                           R"("package":"../../etc/passwd","levelName":"x","songName":"y"}]})";
  WriteText(file, text);
  const auto songs = ImportIndex::Read(s.dir);
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(songs[0].title, "Good");

  // Text that does not parse reads as an empty list, and the file must survive under a new name in
  // the same folder.
  WriteText(file, "{not json");
  EXPECT_TRUE(ImportIndex::Read(s.dir).empty());
  bool keptAside = false;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
    keptAside |= e.path().filename().string().starts_with("index.json.broken-");
  EXPECT_TRUE(keptAside);
}
