// vireon-songgen: renders one song (or effect) from our note format.
//   vireon-songgen SONG --out FILE [--preview FILE] [--meta FILE] ...   (--help lists them)
//   vireon-songgen SONG --check      parse only, print the metadata
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/songgen/SongParser.h"
#include "tools/songgen/SongRenderer.h"

using namespace vireon::songgen;

namespace {

// The song times of a level scene's turns, from its "TurnChart" component.
bool ReadTurns(const std::filesystem::path& scene, std::vector<double>& out) {
  std::ifstream in(scene);
  // Parsing without exceptions yields a discarded value on bad JSON, and an unreadable file ends
  // up there too, since it reads as empty.
  const auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("objects")) {
    std::cerr << "songgen: " << scene << " is not a scene file\n";
    return false;
  }
  // A std::function, because the lambda has to call itself for nested children. Times are appended
  // parent first, in scene order, and are neither sorted nor stripped of duplicates.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "TurnChart" && c.contains("times"))
        for (const auto& t : c["times"])
          if (t.is_number()) out.push_back(t.get<double>());
    for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
  };
  for (const auto& o : j["objects"]) walk(o);
  // An empty list would make the renderer's turn check pass without testing anything, so a scene
  // without times is an error.
  if (out.empty()) {
    std::cerr << "songgen: " << scene << " has no turns (no TurnChart)\n";
    return false;
  }
  return true;
}

}  // namespace

// Returns the exit code: 0 for success, help and version, 1 when reading, parsing or rendering
// fails, 2 for wrong usage. The steps run from cheap to costly, so bad arguments or a bad note
// file stop the run before any audio is made.
static int Run(int argc, char** argv) {
  RenderSettings settings;
  std::string songPath;
  bool check = false;
  CLI::App app{
      "Renders one song (or effect) from our note format: MIDI, FluidSynth, then SoX "
      "for exact length, level, fades and encoding. The output is the same bytes on "
      "every run.",
      "vireon-songgen"};
  // The version is joined to the text at compile time, so VIREON_VERSION must be defined as a
  // string literal.
  app.set_version_flag("--version", "vireon-songgen " VIREON_VERSION);
  app.add_option("song", songPath, "Note file (.song)")->required()->type_name("SONG");
  // Not marked required, since --check works without it; the option pointer is kept to count its
  // uses after parsing.
  auto* out = app.add_option("--out", settings.out, "Song audio; .ogg or .wav by its extension")
                  ->type_name("FILE");
  app.add_option("--preview", settings.preview, "Also write the looping preview excerpt (.ogg)")
      ->type_name("FILE");
  app.add_option("--meta", settings.meta, "Also write the beat metadata JSON")->type_name("FILE");
  app.add_option("--midi", settings.keepMidi, "Also keep the MIDI file")->type_name("FILE");
  app.add_option("--work", settings.workDir, "Scratch folder (default: .songgen next to --out)")
      ->type_name("DIR");
  app.add_option("--sf2", settings.soundFont, "General MIDI soundfont")
      ->type_name("FILE")
      ->capture_default_str();
  app.add_option("--fluidsynth", settings.fluidsynth, "FluidSynth program")
      ->type_name("BIN")
      ->capture_default_str();
  app.add_option("--sox", settings.sox, "SoX program")->type_name("BIN")->capture_default_str();
  // The value alone cannot tell an absent --lufs from --lufs 0, so the option's count decides
  // below.
  double lufs = 0;
  auto* loudness =
      app.add_option("--lufs", lufs,
                     "Bring the song and its preview to this integrated loudness (LUFS), true "
                     "peak at most -1 dBTP, no DC offset, and refuse a render that is not")
          ->type_name("LUFS");
  std::filesystem::path turnsScene;
  app.add_option("--turns", turnsScene,
                 "The level scene whose turns (its TurnChart) must each be heard in the song: a "
                 "turn without an onset of its own gets a note, one still unheard is refused")
      ->type_name("SCENE");
  app.add_flag("--check", check, "Parse only and print the metadata");
  try {
    app.parse(argc, argv);
    // Thrown inside the try so that a missing --out is reported like the parser's own usage errors
    // and also exits with 2.
    if (!check && out->count() == 0) throw CLI::RequiredError("--out (or --check)");
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // help and version: 0; usage errors: 2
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
  // Leaves before the turns scene is read or a scratch folder is chosen, so --check needs neither.
  // The sample rate is the default from RenderSettings, as no option changes it.
  if (check) {
    std::cout << SongRenderer::MetaJson(*song, settings.sampleRate);
    return 0;
  }
  // Without --lufs the loudness rules stay unset and the renderer goes by the song's own peak
  // level instead.
  if (loudness->count() > 0) {
    LoudnessRules rules;
    rules.targetLufs = lufs;
    settings.loudness = rules;
  }
  if (!turnsScene.empty() && !ReadTurns(turnsScene, settings.turns)) return 1;
  // For --out build/a.ogg this gives build/.songgen; a bare a.ogg has an empty parent, so the
  // folder lands in the current directory.
  if (settings.workDir.empty()) settings.workDir = settings.out.parent_path() / ".songgen";
  return SongRenderer::Render(*song, settings) ? 0 : 1;
}

// Also catches the JSON library's type errors, for example when a scene's component has a type
// that is not a string, which ReadTurns does not handle itself.
int main(int argc, char** argv) {
  // A file system or network error nobody expected: one line and a failure, not a terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", "vireon-songgen", e.what());
    return 1;
  }
}
