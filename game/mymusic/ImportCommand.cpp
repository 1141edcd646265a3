/*
 * Runs a song import from the command line: parse the arguments, point the game's configuration at
 * the data folder, import, list the song, print its entry. Each stage returns early on failure, so
 * a song is listed only after its import is done, and standard output gets the entry only once the
 * list is saved.
 */
#include "game/mymusic/ImportCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/io/Log.h"
#include "engine/io/Paths.h"
#include "game/core/GameConfig.h"
#include "game/mymusic/MySongs.h"
#include "game/mymusic/SongImport.h"

namespace vireon {

int RunImportCommand(int argc, char** argv) {
  std::string file, difficulty = "normal", dataDir;
  CLI::App app{
      "Makes a level of one of your songs (OGG, FLAC, WAV or MP3), as the game's My music "
      "page does: the level package goes to MyMusic/ in the data folder and the song appears in "
      "the carousel after the six levels. The file itself is only read. Exit 0 when imported, "
      "1 when the import failed, 2 on a bad command line.",
      "vireon import"};
  app.set_version_flag("--version", "vireon " VIREON_VERSION);
  app.add_option("file", file, "The song file")->required()->type_name("FILE");
  app.add_option("difficulty", difficulty, "easy (strong beats), normal or hard")
      ->capture_default_str()
      ->check(CLI::IsMember({"easy", "normal", "hard"}, CLI::ignore_case));
  app.add_option("--data-dir", dataDir, "The data folder (default: the game's)")->type_name("DIR");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as exceptions too; exit() prints their text and gives 0.
    // Its various error codes all become 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // Must come before Setup, which is handed the data folder by value of DataDir().
  if (!dataDir.empty()) eng::Paths::SetDataDir(dataDir);
  GameConfig::Setup({eng::Paths::DataDir(), {}, {}, {}});
  // The dereference relies on the IsMember check above: it accepts the same three names, also
  // ignoring case, and the default is one of them.
  SongImportRequest request{file, *ImportIndex::ParseDifficulty(difficulty),
                            GameConfig::persistentDataPath()};
  ImportedSong song;
  std::string error;
  const SongImport::State end = SongImport::RunNow(request, song, error);
  if (end != SongImport::State::Done) {
    std::fprintf(stderr, "import failed: %s\n", error.c_str());
    return 1;
  }
  if (MySongs::Add(song) < 0) {
    std::fprintf(stderr, "import failed: the list of your songs could not be saved\n");
    return 1;
  }
  // The cut relies on compact JSON with a single song: the prefix {"songs":[ is 10 characters and
  // the suffix ]} is 2, hence size - 12.
  const std::string entry = ImportIndex::ToJson({song});
  // {"songs":[ENTRY]} -> ENTRY
  std::printf("%s\n", entry.substr(10, entry.size() - 12).c_str());
  return 0;
}

}  // namespace vireon
