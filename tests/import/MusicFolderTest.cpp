// Where the My music page looks: the music folder as xdg-user-dir finds it, and the song files
// of a folder.
#include <fstream>

#include <gtest/gtest.h>

#include "../io/Scratch.h"
#include "engine/io/Paths.h"
#include "game/mymusic/SongImports.h"

using vireon::SongImports;

TEST(MusicFolder, ReadFromUserDirsAsXdgUserDirDoes) {
  const std::filesystem::path home = "/home/ana";
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ana/Music"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_MUSIC_DIR=\"$HOME/Audio/Mine\"\r\n",
       "/home/ana/Audio/Mine"},
      {"XDG_MUSIC_DIR=\"/srv/music\"", "/srv/music"},
      {"XDG_MUSIC_DIR=\"$HOME/\"", ""},    // the home folder itself: none
      {"XDG_MUSIC_DIR=\"relative\"", ""},  // not absolute: ignored
      {"XDG_MUSIC_DIR=$HOME/Music", ""},   // not quoted: not the format
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"", ""},
      {"XDG_MUSIC_DIR=\"/a\"\nXDG_MUSIC_DIR=\"/b\"", "/b"},  // the last line wins
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::Paths::MusicDirFromUserDirs(c.text, home), std::filesystem::path(c.expect))
        << c.text;
}

TEST(MusicFolder, ListsSongFilesTwoLevelsDeepSorted) {
  Scratch s;
  for (const char* f : {"b.mp3", "a.OGG", "notes.txt", "cover.png", "Album/c.flac",
                        "Album/Disc 1/d.wav", "Album/Disc 1/Deeper/e.ogg"}) {
    const auto path = s.dir / f;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  std::vector<std::string> names;
  for (const auto& p : SongImports::ListSongs(s.dir))
    names.push_back(std::filesystem::relative(p, s.dir).string());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Album/Disc 1/d.wav", "Album/c.flac", "a.OGG", "b.mp3"}));
  EXPECT_EQ(SongImports::ListSongs(s.dir, 2).size(), 2u);
  EXPECT_TRUE(SongImports::ListSongs(s.dir / "missing").empty());
  EXPECT_TRUE(SongImports::ListSongs({}).empty());
}
