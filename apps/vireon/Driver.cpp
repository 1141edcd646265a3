/*
 * Runs the automation script: each input line is split into words and handed to the command or
 * dump registered under its first words. The registries are shared by the whole process, while a
 * Driver keeps its own context, line number and failure count. A failed line is logged and the
 * script goes on; the count only decides the exit code.
 */
#include "apps/vireon/Driver.h"
#include "engine/platform/Input.h"

#include <iostream>
#include <map>

#include "apps/vireon/App.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/QuitSignal.h"

namespace vireon {
namespace {
// Built on first use, because the registrars in Driver.h run during static initialisation, when a
// plain global map here might not exist yet.
std::map<std::string, DriverCommand>& Commands() {
  static std::map<std::string, DriverCommand> m;
  return m;
}
std::map<std::string, DriverDump>& Dumps() {
  static std::map<std::string, DriverDump> m;
  return m;
}
}  // namespace

void Driver::AddCommand(const std::string& name, DriverCommand fn) {
  Commands()[name] = std::move(fn);
}
void Driver::AddDump(const std::string& what, DriverDump fn) {
  Dumps()[what] = std::move(fn);
}

DriverArgs SplitCommandLine(const std::string& line) {
  DriverArgs out;
  std::string cur;
  bool quoted = false, has = false;
  for (char c : line) {
    // Quotes are dropped and may open mid-word; has keeps an empty pair as a word. So a "b c" ""
    // gives three words: a, b c and an empty one.
    if (c == '"') {
      quoted = !quoted;
      has = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (has) out.push_back(cur);
      cur.clear();
      has = false;
    } else {
      cur += c;
      has = true;
    }
  }
  if (has) out.push_back(cur);
  return out;
}

Driver::Driver(App& app, std::ostream& out) : ctx_{app, out} {}

bool Driver::RunLine(const std::string& raw) {
  ++lineNo_;
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  DriverArgs words = SplitCommandLine(line);
  // Blank and comment lines succeed but still count in lineNo_, so logged numbers match the
  // script.
  if (words.empty() || words[0][0] == '#') return true;
  const std::string name = words[0];
  DriverArgs args(words.begin() + 1, words.end());
  std::string error;
  bool ok = false;
  if (name == "dump") {
    if (args.empty()) {
      error = "dump needs what to dump";
    } else if (auto it = Dumps().find(args[0]); it == Dumps().end()) {
      error = "nothing named '" + args[0] + "' can be dumped";
    } else {
      DriverArgs rest(args.begin() + 1, args.end());
      if (auto json = it->second(ctx_, rest, error)) {
        ctx_.out << *json << '\n';
        ctx_.out.flush();
        ok = true;
      }
    }
  } else if (auto it = Commands().find(name); it != Commands().end()) {
    ok = it->second(ctx_, args, error);
  } else {
    error = "unknown command";
  }
  if (!ok) {
    ++failures_;
    eng::log::Error("driver line {}: '{}': {}", lineNo_, line, error);
  }
  return ok;
}

int Driver::Run(std::istream& in) {
  std::string line;
  // The game may end itself (the exit panel's Quit, declining the terms).
  try {
    // getline comes last, so once a quit or signal is seen no further line is taken.
    while (!ctx_.quit && !eng::Input::Main().quitRequested() && !eng::QuitSignal::Raised() &&
           std::getline(in, line))
      RunLine(line);
  } catch (const App::QuitSignalled&) {
    // The frame that saw the signal did not run; the script ends here.
  }
  App::QuitOnSignal();  // a signal that interrupted the wait for the next line
  return failures_ == 0 ? 0 : 1;
}

}  // namespace vireon
