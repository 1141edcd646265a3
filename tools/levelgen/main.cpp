// vireon-levelgen: one level scene from its script and its song's beats.
//   vireon-levelgen SCRIPT.json SONG OUT_SCENE.json [--songgen EXE] [--report]
// SONG is the song's beat metadata (.json: a constant tempo or a "beats" list), or its note
// file (.song) read through `EXE SONG --check` so that levels build without rendering audio.
// The level's picture goes beside the scene's folder: <content>/Textures/<song>/tile.png.
#include <CLI/CLI.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/levelgen/LevelGenerator.h"

namespace fs = std::filesystem;

namespace {

// An empty file still counts as read: the result is true with `out` empty, so it is left to the
// generator to accept or refuse it.
bool ReadFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return bool(in) || in.eof();
}

// Single quotes stop the shell from expanding anything inside. A quote within the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Only the program's standard output lands in `out`; its error messages go straight to the
// caller's terminal.
bool RunSonggen(const std::string& exe, const std::string& song, std::string& out) {
  const std::string cmd = Quoted(exe) + " " + Quoted(song) + " --check";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Reading to the end comes first, so the child cannot stall on a full pipe while pclose waits
  // for it. Death by a signal counts as failure, as does any non-zero exit code.
  const int status = pclose(p);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Written beside, then renamed over: a reader never sees half a file.
bool WriteAtomically(const fs::path& p, const void* data, std::size_t size) {
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  // The temporary file shares the target's folder, hence its file system, which rename needs in
  // order to replace the target in one step.
  const fs::path part = p.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return false;
  }
  fs::rename(part, p, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath, songPath, outPath, songgen = "vireon-songgen";
  bool report = false;
  CLI::App app{"Level generator: a level script and its song's beat metadata in, a scene file out.",
               "vireon-levelgen"};
  app.add_option("script", scriptPath, "the level script (.json)")->required();
  app.add_option("song", songPath, "the song's beat metadata (.json) or its note file (.song)")
      ->required();
  app.add_option("out", outPath,
                 "the scene file to write; its picture goes to "
                 "<content>/Textures/<song>/tile.png beside the scene's folder")
      ->required();
  app.add_option("--songgen", songgen, "songgen program that reads a .song")->capture_default_str();
  app.add_flag("--report", report, "print the layout report");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help through an exception too, with exit code 0. Real usage errors all
    // become 2, which leaves 1 for failures of the work itself.
    return app.exit(e) == 0 ? 0 : 2;
  }
  std::string script, song;
  if (!ReadFile(scriptPath, script)) {
    std::cerr << "levelgen: " << scriptPath << ": cannot read the level script\n";
    return 1;
  }
  if (songPath.size() > 5 && songPath.substr(songPath.size() - 5) == ".song") {
    if (!RunSonggen(songgen, songPath, song)) {
      std::cerr << "levelgen: " << songPath << ": " << songgen << " --check failed\n";
      return 1;
    }
  } else if (!ReadFile(songPath, song)) {
    std::cerr << "levelgen: " << songPath << ": cannot read the song's beat metadata\n";
    return 1;
  }
  vireon::levelgen::GeneratedScene level;
  std::string error;
  if (!vireon::levelgen::LevelGenerator::Generate(script, song, level, error)) {
    std::cerr << "levelgen: " << scriptPath << ": " << error << "\n";
    return 1;
  }
  // Made absolute so that a bare file name still has two parents to climb: scene.json run from
  // /c/Scenes gives /c/Scenes/scene.json, and the content folder is /c.
  const fs::path out = fs::absolute(outPath);
  const fs::path content = out.parent_path().parent_path();
  const std::string sceneText = level.sceneJson + "\n";
  // The picture goes first, and a failure there skips the scene, so a new scene is not put in
  // place without its picture.
  if (!WriteAtomically(content / (level.texturePath + ".png"), level.tilePng.data(),
                       level.tilePng.size()) ||
      !WriteAtomically(out, sceneText.data(), sceneText.size())) {
    std::cerr << "levelgen: " << outPath << ": cannot write the scene\n";
    return 1;
  }
  if (report) std::cout << level.reportJson << "\n";
  return 0;
}
