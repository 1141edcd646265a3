// vireon-songgen: renders one song (or effect) from our note format.
//   vireon-songgen SONG --out FILE [--preview FILE] [--meta FILE] [--midi FILE] [--work DIR]
//                  [--sf2 FILE] [--fluidsynth BIN] [--sox BIN]
//   vireon-songgen SONG --check      parse only, print the metadata
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/songgen/SongParser.h"
#include "tools/songgen/SongRenderer.h"

using namespace vireon::songgen;

int main(int argc, char** argv) {
  RenderSettings settings;
  std::string songPath;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "songgen: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--out")
      settings.out = value();
    else if (a == "--preview")
      settings.preview = value();
    else if (a == "--meta")
      settings.meta = value();
    else if (a == "--midi")
      settings.keepMidi = value();
    else if (a == "--work")
      settings.workDir = value();
    else if (a == "--sf2")
      settings.soundFont = value();
    else if (a == "--fluidsynth")
      settings.fluidsynth = value();
    else if (a == "--sox")
      settings.sox = value();
    else if (a == "--check")
      check = true;
    else if (!a.empty() && a[0] != '-' && songPath.empty())
      songPath = a;
    else {
      std::cerr << "songgen: unknown argument " << a << "\n";
      return 2;
    }
  }
  if (songPath.empty() || (!check && settings.out.empty())) {
    std::cerr << "usage: vireon-songgen SONG --out FILE [--preview FILE] [--meta FILE] "
                 "[--midi FILE] [--work DIR] | SONG --check\n";
    return 2;
  }
  std::ifstream in(songPath, std::ios::binary);
  if (!in) {
    std::cerr << "songgen: cannot read " << songPath << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto song = SongParser::Parse(text.str(), error);
  if (!song) {
    std::cerr << songPath << ": " << error << "\n";
    return 1;
  }
  if (check) {
    std::cout << SongRenderer::MetaJson(*song, settings.sampleRate);
    return 0;
  }
  if (settings.workDir.empty()) settings.workDir = settings.out.parent_path() / ".songgen";
  return SongRenderer::Render(*song, settings) ? 0 : 1;
}
