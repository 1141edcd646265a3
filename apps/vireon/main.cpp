// Vireon: the window build, the headless driver and the one-shot tools, in one executable.
#include <fstream>
#include <iostream>
#include <string>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/io/Log.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "fetch") return vireon::RunFetchCommand(argc - 1, argv + 1);
  std::string error;
  auto options = vireon::ParseOptions(argc, argv, error);
  if (!options) {
    std::cerr << "vireon: " << error << "\n";
    return 2;
  }
  if (!options->headless) {
    // The window build arrives with the renderer; until then the play command runs headless.
    options->headless = true;
  }
  vireon::App app(*options);
  if (!app.Boot()) return 1;
  return RunHeadless(app);
}
