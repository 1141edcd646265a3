// Vireon: the window build, the headless driver and the one-shot tools, in one executable.
#include <fstream>
#include <iostream>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "apps/vireon/LatencyProbe.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/QuitSignal.h"
#include "engine/ui/PictureDecoder.h"
#include "game/level/TapToPlay.h"
#include "game/mymusic/ImportCommand.h"
#include "game/net/FetchCommand.h"

namespace {

int RunHeadless(vireon::App& app) {
  vireon::Driver driver(app, std::cout);
  const std::string& script = app.options().script;
  if (script.empty() || script == "-") return driver.Run(std::cin);
  std::ifstream in(script);
  if (!in) {
    eng::log::Error("script '{}' could not be opened", script);
    return 2;
  }
  return driver.Run(in);
}

// The window build: frames at the display's pace until the window closes (or --frames N);
// --screenshot FILE saves frame N's picture (the first frame's without --frames). A script
// drives the window the same way it drives a headless run.
int RunWindow(vireon::App& app) {
  const vireon::Options& o = app.options();
  if (!o.script.empty()) return RunHeadless(app);
  int frames = 0;
  // --level skips the menu (a developer's shortcut): a tap starts the run and, after it ends,
  // plays the level again. A plain start goes through the menu, which starts runs itself.
  vireon::TapToPlay tapToPlay;
  const bool tapStarts = !o.level.empty();
  while (!app.display().quitRequested()) {
    try {
      app.Frame();
    } catch (const vireon::App::QuitSignalled&) {
      break;
    }
    if (tapStarts) tapToPlay.Update(eng::Input::Main());
    ++frames;
    const bool last = o.maxFrames > 0 && frames >= o.maxFrames;
    if (!o.screenshot.empty() && (last || (o.maxFrames <= 0 && frames == 1)) &&
        !app.display().Screenshot(o.screenshot))
      return 1;
    if (last) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread: SDL_image's format libraries are loaded once, here.
  eng::PictureDecoder::Prepare();
  if (argc > 1 && std::string_view(argv[1]) == "fetch")
    return vireon::RunFetchCommand(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "import")
    return vireon::RunImportCommand(argc - 1, argv + 1);
  auto parsed = vireon::ParseOptions(argc, argv, std::cout, std::cerr);
  if (!parsed.options) return parsed.exitCode;
  const auto& options = parsed.options;
  if (options->latency) return vireon::RunLatencyReport(*options, std::cout);
  // Before SDL starts: a terminated run ends at its next frame, saved as a closed window.
  eng::QuitSignal::Install();
  vireon::App app(*options);
  try {
    if (!app.Boot()) return 1;
  } catch (const vireon::App::QuitSignalled&) {
    return 0;
  }
  return options->headless ? RunHeadless(app) : RunWindow(app);
}
