// The player's own songs: import one as the game does, drop files on the window, and list what
// was imported.
#include <chrono>
#include <thread>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"
#include "game/mymusic/SongImports.h"
#include "game/panels/MyMusicPanel.h"

#include <nlohmann/json.hpp>

namespace vireon {
namespace {

// Frames run while the import works in wall time, as the menu's progress bar sees it.
// `mustSucceed`: an import that ended any other way than done fails the command.
bool AwaitImport(App& app, double seconds, bool mustSucceed, std::string& error) {
  const auto giveUp = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (SongImports::Running()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      error = "the import is still running after " + std::to_string(seconds) + " s";
      return false;
    }
    app.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app.Frame();  // the frame that ends it: the index, the carousel
  const SongImports::Status& st = SongImports::status();
  if (st.state == "done" || !mustSucceed) return true;
  error = "import " + st.state + ": " + st.error;
  return false;
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterMyMusicCommands) {
  // import FILE [easy|normal|hard]: imports the file as the My music page does (the page's
  // difficulty when none is given) and runs frames until it has ended; fails with its error.
  // import remove DIGEST [diff]: removes an import (the page's difficulty when none is given).
  // import cancel: cancels the running import. import await [SECONDS]: runs frames until it has
  // ended, however it ended (300 s at most).
  Driver::AddCommand("import", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.empty()) {
      error =
          "usage: import FILE [easy|normal|hard] | import remove DIGEST [diff] | import cancel | "
          "import await [SECONDS]";
      return false;
    }
    if (a.size() == 1 && a[0] == "cancel") {
      SongImports::Cancel();
      return true;
    }
    if (a[0] == "remove" && (a.size() == 2 || a.size() == 3)) {
      const auto d = a.size() == 3 ? ImportIndex::ParseDifficulty(a[2])
                                   : std::optional<SongDifficulty>(SongImports::difficulty());
      if (!d) {
        error = "usage: import remove DIGEST [easy|normal|hard]";
        return false;
      }
      if (!SongImports::Remove(a[1], *d, error)) return false;
      c.app.Frame();  // the carousel without it
      return true;
    }
    if (a[0] == "await") {
      double seconds = 300;
      if (a.size() > 1) seconds = std::atof(a[1].c_str());
      return AwaitImport(c.app, seconds > 0 ? seconds : 300, false, error);
    }
    DriverArgs words = a;
    SongDifficulty difficulty = SongImports::difficulty();
    if (words.size() > 1)
      if (auto d = ImportIndex::ParseDifficulty(words.back())) {
        difficulty = *d;
        words.pop_back();
      }
    std::string file = words[0];
    for (size_t i = 1; i < words.size(); ++i) file += " " + words[i];
    if (!SongImports::Start(file, difficulty, error)) return false;
    return AwaitImport(c.app, 300, true, error);
  });

  // drop PATH: a file or folder dropped on the window (a song starts importing at the page's
  // difficulty without waiting; a folder becomes the chosen folder); seen in the next frame.
  Driver::AddCommand("drop", [](DriverContext&, const DriverArgs& a, std::string& error) {
    if (a.empty()) {
      error = "usage: drop PATH";
      return false;
    }
    std::string path = a[0];
    for (size_t i = 1; i < a.size(); ++i) path += " " + a[i];
    eng::Input::Main().DropFile(path);
    return true;
  });

  // {"open":..,"tab":"music"|"chosen","folder":..,"files":[names],"page":..,"selected":..,
  //  "status":..}: the My music page as the player sees it.
  Driver::AddDump(
      "mymusic", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        MyMusicPanel* page = MyMusicPanel::Current();
        nlohmann::json j = {{"open", page != nullptr}};
        if (!page) return j.dump();
        nlohmann::json files = nlohmann::json::array();
        for (const auto& f : page->files()) files.push_back(f.filename().string());
        j["tab"] = page->chosenTab() ? "chosen" : "music";
        j["folder"] = page->folder().string();
        j["files"] = files;
        j["page"] = page->page();
        j["selected"] = page->selected();
        j["status"] = page->statusText();
        return j.dump();
      });

  // {"imports":[...],"status":{...},"difficulty":..,"folders":{"music":..,"chosen":..}}
  Driver::AddDump(
      "imports", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        return SongImports::DumpJson();
      });
}

}  // namespace vireon
