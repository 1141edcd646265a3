// The player's own songs through the real executable: an imported level in the carousel, played
// from its package, its best and crowns kept under the song's digest across a restart.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "DriverRun.h"
#include "engine/io/Files.h"
#include "engine/io/ZipWriter.h"
#include "game/mymusic/ImportIndex.h"

using nlohmann::json;
using vireon::ImportedSong;
using vireon::ImportIndex;
namespace fs = std::filesystem;

namespace {

constexpr long long kNow = 1767225600000;  // 2026-01-01 00:00 UTC
const fs::path kContent = fs::path(VIREON_BINARY_DIR) / "content";

std::string Read(const fs::path& p) {
  return eng::Files::ReadFile(p).value_or("");
}

// An import as the job leaves it, made of the shipped Minuet (its scene and song renamed), so
// the game side is tested apart from the analysis and the generator.
ImportedSong StandInImport(const std::string& dataDir) {
  ImportedSong s =
      ImportIndex::Names("0123456789abcdef0123456789abcdef", vireon::SongDifficulty::Normal);
  s.title = "Little Minuet";
  s.artist = "Petzold";
  s.duration = 64.6;
  s.source = "minuet.ogg";
  std::string scene = Read(kContent / "Scenes" / "Minuet.json");
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = scene.find(from, at)) != std::string::npos; at += to.size())
      scene.replace(at, from.size(), to);
  };
  replaceAll("Audios/Music/Minuet", "Audios/Music/" + s.songName);
  replaceAll("Textures/Minuet/", "Textures/" + s.songName + "/");
  std::vector<eng::ZipEntry> entries = {
      {"Audios/Music/" + s.songName + ".json", Read(kContent / "Audios/Music/Minuet.json"), true},
      {"Audios/Music/" + s.songName + ".ogg", Read(kContent / "Audios/Music/Minuet.ogg"), false},
      {"Scenes/" + s.levelName + ".json", scene, true},
  };
  for (const auto& e : fs::directory_iterator(kContent / "Textures" / "Minuet"))
    entries.push_back(
        {"Textures/" + s.songName + "/" + e.path().filename().string(), Read(e.path()), false});
  std::string error;
  EXPECT_TRUE(eng::ZipWriter::WriteAtomic(fs::path(dataDir) / s.package, entries, error)) << error;
  // A second entry whose package was deleted by hand: not listed.
  ImportedSong gone =
      ImportIndex::Names("ffffffffffffffffffffffffffffffff", vireon::SongDifficulty::Hard);
  gone.title = "Deleted";
  EXPECT_TRUE(ImportIndex::Write(dataDir, {s, gone}));
  return s;
}

// A known player with five energy points, signed in today.
std::string Seed(const std::string& dir, const json& more = json::object()) {
  json record = {{"newPlayer", false}, {"IsProtocol", true},      {"IsProtocolNew", true},
                 {"Power", 5},         {"ReducePowerTime", kNow}, {"SignRate", {kNow - 600000}}};
  record.update(more);
  const std::string seed = dir + ".seed.json";
  std::ofstream(seed) << json{{"Vireon2_0530", record.dump()}}.dump();
  return "--seed-prefs '" + seed + "' --now " + std::to_string(kNow);
}

std::vector<json> Dumps(const DriverRun& run) {
  std::vector<json> out;
  for (const auto& line : run.lines) out.push_back(json::parse(line, nullptr, false));
  return out;
}

std::string TextOf(const json& object) {
  for (const auto& c : object["components"])
    if (c.contains("text")) return c["text"];
  return "?";
}

const std::string kPage = "UIManager/MainPanel/MainNode/FScrollPage/Content/Page6/";

}  // namespace

TEST(ImportDriver, AnImportedLevelIsInTheCarouselCostsEnergyAndKeepsItsBestAfterARestart) {
  const std::string dir = FreshDataDir("import-carousel");
  const ImportedSong song = StandInImport(dir);
  const std::string flags = Seed(dir);
  std::string next;
  for (int i = 0; i < 6; ++i) next += "click UIManager/MainPanel/MainNode/NextBtn\n";
  DriverRun run = RunDriver(
      "boot fill 0.5\nawait panel MainPanel 20\nframes 2\n"
      "dump object " +
          kPage +
          "LevelName\n"
          "dump object " +
          kPage + "Artist\n" + "dump object UIManager/MainPanel/MainNode/FScrollPage/Content\n" +
          next +
          "frames 30\ndump menu\n"
          "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 200\n"
          "dump session\nresult 100 2 3\nframes 10\ndump record\nquit\n",
      dir, flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto d = Dumps(run);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(TextOf(d[0]), "7.Little Minuet");
  EXPECT_EQ(TextOf(d[1]), "Petzold");
  EXPECT_EQ(d[2]["children"].size(), 7u);  // six levels and the import whose package is there
  d.erase(d.begin() + 2);
  EXPECT_EQ(d[2]["curLevelID"], 6);
  EXPECT_EQ(d[2]["panel"]["start"], true);
  EXPECT_EQ(d[2]["panel"]["lock"], false);  // the player's own song is never locked
  EXPECT_EQ(d[3]["curLevelID"], 6);
  EXPECT_EQ(d[3]["currentPackage"], song.levelName);  // loaded from MyMusic/, as a download is
  const json& record = d[4];
  EXPECT_EQ(record["Power"], 4);  // Start took its energy point
  EXPECT_EQ(record["SongBests"][song.digest]["rate"], json::parse("[0,100,0]"));
  EXPECT_EQ(record["SongBests"][song.digest]["crown"], json::parse("[0,2,0]"));
  EXPECT_EQ(record["LevelRate"], json::parse("[0,0,0,0,0,0]"));  // the six levels untouched
  EXPECT_EQ(record["CurrentLevel"], 5);  // the record names shipped levels only

  // After a restart: the page shows the kept best and crowns.
  DriverRun again = RunDriver(
      "boot fill 0.5\nawait panel MainPanel 20\nframes 2\n"
      "dump object " +
          kPage +
          "lvProgress\n"
          "dump object " +
          kPage +
          "LevelName/Crown1\n"
          "dump object " +
          kPage + "LevelName/Crown2\nquit\n",
      dir, "--now " + std::to_string(kNow));
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  d = Dumps(again);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(TextOf(d[0]), "100% (normal)");
  auto lit = [](const json& crown) {
    for (const auto& c : crown["components"])
      if (c["type"] == "Button") return c["interactable"].get<bool>();
    return false;
  };
  EXPECT_TRUE(lit(d[1]));
  EXPECT_FALSE(lit(d[2]));
}

TEST(ImportDriver, ASongImportedAndPlayedWithAutoKeepsItsResultAndCrownsAfterARestart) {
  const std::string dir = FreshDataDir("import-play");
  const fs::path file = kContent / "Audios" / "Music" / "Minuet.ogg";  // a songgen song
  const std::string digest = *eng::Files::Md5HexOfFile(file);
  // Imported while the menu is up: the carousel gains the song's page at once.
  DriverRun imported =
      RunDriver("boot fill 0.5\nawait panel MainPanel 20\nframes 2\nimport " + file.string() +
                    " normal\nframes 5\ndump imports\ndump object " + kPage + "LevelName\nquit\n",
                dir, Seed(dir));
  if (imported.errors.find("not available in this build") != std::string::npos)
    GTEST_SKIP() << "this build has no decoder, analyser or generator";
  ASSERT_EQ(imported.exitCode, 0) << imported.errors;
  ASSERT_EQ(imported.lines.size(), 2u);
  EXPECT_EQ(TextOf(json::parse(imported.lines[1])), "7.Minuet");
  const json list = json::parse(imported.lines.at(0));
  ASSERT_EQ(list["imports"].size(), 1u);
  const json& entry = list["imports"][0];
  EXPECT_EQ(entry["digest"], digest);
  EXPECT_EQ(entry["level"], 6);
  EXPECT_EQ(list["status"]["state"], "done");
  EXPECT_TRUE(fs::exists(fs::path(dir) / entry["package"].get<std::string>()));
  // The player's file is only read.
  EXPECT_EQ(*eng::Files::Md5HexOfFile(file), digest);

  DriverRun played = RunDriver("level " + entry["levelName"].get<std::string>() +
                                   "\nauto on\nstart\nbot wait 900\nframes 90\n"
                                   "dump session\ndump record\nquit\n",
                               dir);
  ASSERT_EQ(played.exitCode, 0) << played.errors;
  auto d = Dumps(played);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_FLOAT_EQ(d[0]["gamePercent"].get<float>(), 1.0f);
  const int crowns = d[0]["crownCount"];
  EXPECT_GT(crowns, 0);

  DriverRun again = RunDriver("dump record\ndump imports\nquit\n", dir);
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  d = Dumps(again);
  EXPECT_EQ(d[0]["SongBests"][digest]["rate"], json::parse("[0,100,0]"));
  EXPECT_EQ(d[0]["SongBests"][digest]["crown"][1], crowns);
  EXPECT_EQ(d[1]["imports"].size(), 1u);

  // A death after the first checkpoint and a revive: the run resumes at the song time the line
  // had at the checkpoint (a generated level has no table of checkpoint times).
  const std::string seed = dir + ".hearts.json";
  std::ofstream(seed) << json{
      {"Vireon2_0530",
       json{{"newPlayer", false}, {"IsProtocol", true}, {"IsProtocolNew", true}, {"Heart", 2}}
           .dump()}}.dump();
  DriverRun revived = RunDriver("level " + entry["levelName"].get<std::string>() +
                                    "\nauto on\nstart\nwait 25\nauto off\nbot wait 60\n"
                                    "frames 90\ndump session\nrevive life\nauto on\nstart\n"
                                    "frames 30\ndump session\ndump song\nquit\n",
                                dir, "--seed-prefs '" + seed + "'");
  ASSERT_EQ(revived.exitCode, 0) << revived.errors;
  d = Dumps(revived);
  ASSERT_EQ(d.size(), 3u);
  const double checkpoint = d[0]["line"]["respawnTime"];
  EXPECT_GT(d[0]["line"]["respawnCount"].get<int>(), 0);
  EXPECT_GT(checkpoint, 1.0);
  EXPECT_LT(checkpoint, 25.0);
  EXPECT_NEAR(d[1]["line"]["timeCount"].get<double>(), checkpoint + 0.5, 0.25);
  EXPECT_NEAR(d[2]["time"].get<double>(), checkpoint + 0.5, 0.25);
}

TEST(ImportDriver, TheMyMusicPageListsTheMusicFolderTakesADroppedFolderAndSaysWhy) {
  const std::string dir = FreshDataDir("import-page");
  const fs::path music = fs::path(dir + ".music"), chosen = fs::path(dir + ".chosen");
  fs::remove_all(music);
  fs::remove_all(chosen);
  fs::create_directories(music / "Album");
  fs::create_directories(chosen);
  for (const fs::path& f : {music / "one.ogg", music / "Album" / "two.flac", music / "text.txt",
                            chosen / "three.mp3", chosen / "photo.png"})
    std::ofstream(f) << "not really a song";
  setenv("XDG_MUSIC_DIR", music.c_str(), 1);
  const std::string page = "UIManager/MyMusicPanel/root/";
  DriverRun run = RunDriver(
      "boot fill 0.5\nawait panel MainPanel 20\nframes 2\n"
      "click UIManager/MainPanel/MainNode/MusicBtn\nframes 2\ndump mymusic\n"
      "click " +
          page + "Difficulty/hard\nclick " + page +
          "List/Row1\ndump mymusic\n"
          "drop " +
          chosen.string() +
          "\nframes 2\ndump mymusic\n"
          "drop " +
          (chosen / "photo.png").string() +
          "\nframes 2\ndump mymusic\n"
          "dump prefs MyMusicDifficulty\ndump prefs MyMusicFolder\n"
          "key Escape\nframes 2\ndump mymusic\ndump panels\nquit\n",
      dir, Seed(dir));
  unsetenv("XDG_MUSIC_DIR");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0]["open"], true);
  EXPECT_EQ(d[0]["tab"], "music");
  EXPECT_EQ(d[0]["files"], json::parse(R"(["two.flac","one.ogg"])"));  // songs only, by path
  EXPECT_EQ(d[1]["selected"], 1);
  EXPECT_EQ(d[1]["status"], "one.ogg");
  // A folder dropped on the window becomes the chosen folder, its songs listed.
  EXPECT_EQ(d[2]["tab"], "chosen");
  EXPECT_EQ(d[2]["files"], json::parse(R"(["three.mp3"])"));
  // A file the game cannot read is refused with the reason.
  EXPECT_EQ(d[3]["status"], "photo.png is not an OGG, FLAC, WAV or MP3 file");
  EXPECT_EQ(d[4]["value"], "hard");
  EXPECT_EQ(d[5]["value"], chosen.string());
  // The back key closes the page, and only the page.
  EXPECT_EQ(d[6]["open"], false);
  EXPECT_EQ(d[7]["curType"], "MainPanel");  // no exit question behind it
}

TEST(ImportDriver, TheImportCommandLine) {
  const std::string dir = FreshDataDir("import-cli");
  const std::string exe = std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon import ";
  auto run = [&](const std::string& args, std::string& out) {
    FILE* p = popen((exe + args + " --data-dir '" + dir + "' 2>&1").c_str(), "r");
    out.clear();
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = p ? pclose(p) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  EXPECT_EQ(run("", out), 2);  // no file
  EXPECT_EQ(run("song.ogg medium", out), 2);
  EXPECT_NE(out.find("medium"), std::string::npos) << out;
  EXPECT_EQ(run("'" + dir + "/nowhere.ogg'", out), 1);
  EXPECT_NE(out.find("import failed: nowhere.ogg is not a file that can be read"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(fs::path(dir) / "MyMusic"));
}

TEST(ImportDriver, ASongDroppedOnTheWindowCanBeCancelledAndLeavesNothing) {
  const std::string dir = FreshDataDir("import-cancel");
  const fs::path file = kContent / "Audios" / "Music" / "Spring.ogg";
  DriverRun run =
      RunDriver("boot fill 0.5\nawait panel MainPanel 20\nframes 2\ndrop " + file.string() +
                    "\nframes 1\ndump mymusic\nimport cancel\n"
                    "import await 60\ndump imports\ndump mymusic\nquit\n",
                dir, Seed(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["open"], true);  // the drop opened the page
  const json& status = d[1]["status"];
  if (status["error"] == "Importing songs is not available in this build") GTEST_SKIP();
  EXPECT_EQ(status["state"], "cancelled");
  EXPECT_EQ(status["file"], "Spring.ogg");
  EXPECT_TRUE(d[1]["imports"].empty());
  EXPECT_EQ(d[2]["status"], "Import cancelled");
  // Nothing of it in the data folder.
  EXPECT_TRUE(!fs::exists(fs::path(dir) / "MyMusic") || fs::is_empty(fs::path(dir) / "MyMusic"));
}

TEST(ImportDriver, RemovingAnImportTakesItsPageAndPackageAndKeepsItsBest) {
  const std::string dir = FreshDataDir("import-remove");
  const ImportedSong song = StandInImport(dir);
  // The song's best from an earlier run: a re-import must find it again.
  const std::string flags =
      Seed(dir, {{"SongBests", {{song.digest, {{"rate", {0, 80, 0}}, {"crown", {0, 1, 0}}}}}}});
  std::string last;  // the last page, where the import stood
  for (int i = 0; i < 6; ++i) last += "click UIManager/MainPanel/MainNode/NextBtn\n";
  DriverRun run =
      RunDriver("boot fill 0.5\nawait panel MainPanel 20\nframes 2\n" + last + "frames 30\n" +
                    "import remove " + song.digest + " hard\n" +  // not imported at hard: refused
                    "import remove " + song.digest + " normal\nframes 30\ndump imports\n" +
                    "dump object UIManager/MainPanel/MainNode/FScrollPage/Content\ndump menu\n"
                    "dump record\nquit\n",
                dir, flags);
  EXPECT_NE(run.errors.find("no imported song " + song.digest + " (hard)"), std::string::npos)
      << run.errors;
  auto d = Dumps(run);
  ASSERT_EQ(d.size(), 4u) << run.errors;
  EXPECT_EQ(d[0]["imports"].size(), 0u);
  EXPECT_EQ(d[1]["children"].size(), 6u);  // its page has gone
  EXPECT_EQ(d[2]["curLevelID"], 5);        // back on the last shipped level
  EXPECT_EQ(d[3]["SongBests"][song.digest]["rate"], json::parse("[0,80,0]"));
  EXPECT_FALSE(fs::exists(fs::path(dir) / song.package));
  EXPECT_EQ(json::parse(Read(ImportIndex::File(dir)))["songs"].size(), 0u);
}

TEST(ImportDriver, ASongImportedFromTheCommandLineWhileTheGameRunsGetsItsPage) {
  const std::string dir = FreshDataDir("import-while-running");
  const fs::path script = dir + ".script";
  // The game waits in wall time after its first dump; the index changes meanwhile.
  std::ofstream(script) << "boot fill 0.5\nawait panel MainPanel 20\nframes 2\ndump imports\n"
                           "sleep 800\nframes 5\ndump imports\n"
                           "dump object UIManager/MainPanel/MainNode/FScrollPage/Content\nquit\n";
  const std::string cmd = "'" + std::string(VIREON_BINARY_DIR) +
                          "/apps/vireon/vireon' --headless --data-dir '" + dir + "' --script '" +
                          script.string() + "' " + Seed(dir) + " 2>'" + dir + ".err'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<json> d;
  char line[1 << 16];
  while (fgets(line, sizeof line, p)) {
    d.push_back(json::parse(line, nullptr, false));
    if (d.size() == 1) StandInImport(dir);  // what `vireon import` leaves: a package, the index
  }
  EXPECT_EQ(pclose(p), 0) << Read(dir + ".err");
  ASSERT_EQ(d.size(), 3u) << Read(dir + ".err");
  EXPECT_EQ(d[0]["imports"].size(), 0u);
  ASSERT_EQ(d[1]["imports"].size(), 1u);
  EXPECT_EQ(d[1]["imports"][0]["title"], "Little Minuet");
  EXPECT_EQ(d[1]["imports"][0]["level"], 6);
  EXPECT_EQ(d[2]["children"].size(), 7u);
}

TEST(ImportDriver, TheImportedTabRemovesASongOnlyWhenAskedTwice) {
  const std::string dir = FreshDataDir("import-remove-page");
  const ImportedSong song = StandInImport(dir);
  const std::string page = "UIManager/MyMusicPanel/root/";
  DriverRun run = RunDriver(
      "boot fill 0.5\nawait panel MainPanel 20\nframes 2\n"
      "click UIManager/MainPanel/MainNode/MusicBtn\nframes 2\n"
      "click " +
          page + "Folder/ImportsTab\nframes 1\ndump mymusic\nclick " + page +
          "RemoveBtn\ndump mymusic\n"  // nothing picked
          "click " +
          page + "List/Row0\nclick " + page + "RemoveBtn\nframes 1\ndump mymusic\ndump imports\n" +
          "click " + page + "RemoveBtn\nframes 2\ndump mymusic\ndump imports\n" +
          "dump object UIManager/MainPanel/MainNode/FScrollPage/Content\nquit\n",
      dir, Seed(dir));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 7u) << run.errors;
  EXPECT_EQ(d[0]["tab"], "imports");
  EXPECT_EQ(d[0]["files"], json::array({"Little Minuet (normal)"}));
  EXPECT_EQ(d[1]["status"], "Pick a song first");
  // The first press only asks.
  EXPECT_EQ(d[2]["status"], "Remove \"Little Minuet\" (normal)? Press Remove again");
  EXPECT_EQ(d[3]["imports"].size(), 1u);
  // The second removes it: the list, the index, the package, the carousel's page.
  EXPECT_EQ(d[4]["files"], json::array());
  EXPECT_EQ(d[4]["status"],
            "\"Little Minuet\" (normal) removed; its best stays if you import it again");
  EXPECT_EQ(d[5]["imports"].size(), 0u);
  EXPECT_FALSE(fs::exists(fs::path(dir) / song.package));
  EXPECT_EQ(d[6]["children"].size(), 6u);
}

TEST(ImportDriver, TheMyMusicPageIsUsedWithControllerButtonsAlone) {
  const std::string dir = FreshDataDir("import-pad");
  const fs::path music = fs::path(dir + ".music");
  fs::remove_all(music);
  fs::create_directories(music);
  for (const char* name : {"one.ogg", "two.ogg"}) std::ofstream(music / name) << "not a song";
  setenv("XDG_MUSIC_DIR", music.c_str(), 1);
  // The first press lands on the page's main action; up reaches the difficulty row, then the
  // song rows above it (the wide rows, not the tabs at the top).
  DriverRun run = RunDriver(
      "boot fill 0.5\nawait panel MainPanel 20\nframes 2\n"
      "click UIManager/MainPanel/MainNode/MusicBtn\nframes 2\n"
      "pad down\nframes 1\ndump focus\n"
      "pad up\nframes 1\npad left\nframes 1\npad a\nframes 1\n"
      "pad up\nframes 1\ndump focus\npad a\nframes 1\ndump mymusic\n"
      "pad down\nframes 1\npad down\nframes 1\ndump focus\npad a\nframes 2\n"
      "import await 10\ndump mymusic\ndump prefs MyMusicDifficulty\n"
      "pad b\nframes 2\ndump mymusic\nquit\n",
      dir, Seed(dir));
  unsetenv("XDG_MUSIC_DIR");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 7u);
  const std::string page = "UIManager/MyMusicPanel/root/";
  EXPECT_EQ(d[0]["focused"], page + "ImportBtn");
  EXPECT_EQ(d[1]["focused"], page + "List/Row1");
  EXPECT_EQ(d[2]["selected"], 1);
  EXPECT_EQ(d[3]["focused"], page + "ImportBtn");
  // The import was asked for with the pad: the file is refused with its reason.
  EXPECT_NE(d[4]["status"], d[2]["status"]);
  EXPECT_EQ(d[5]["value"], "easy");
  EXPECT_EQ(d[6]["open"], false);
}
