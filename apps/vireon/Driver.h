#pragma once
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vireon {

class App;

/// What a driver command works on.
struct DriverContext {
  App& app;
  std::ostream& out;  ///< dumps go here, one JSON line each
  bool quit = false;
};

using DriverArgs = std::vector<std::string>;
/// Returns false and sets `error` when the command cannot be carried out.
using DriverCommand =
    std::function<bool(DriverContext&, const DriverArgs& args, std::string& error)>;
/// Returns the JSON line of a dump, or nullopt and sets `error`.
using DriverDump = std::function<std::optional<std::string>(DriverContext&, const DriverArgs& args,
                                                            std::string& error)>;

/// The automation surface: reads commands, one per line, and runs them between frames.
/// Rooms add their commands from apps/vireon/commands/ with the registrars below.
class Driver {
 public:
  static void AddCommand(const std::string& name, DriverCommand fn);
  static void AddDump(const std::string& what, DriverDump fn);

  explicit Driver(App& app, std::ostream& out);
  /// Runs one command line; false if it failed (the error is printed).
  bool RunLine(const std::string& line);
  /// Runs every line of `in` until `quit` or the end; the exit code of the run.
  int Run(std::istream& in);
  bool quitRequested() const { return ctx_.quit; }
  int failures() const { return failures_; }

 private:
  DriverContext ctx_;
  int failures_ = 0;
  int lineNo_ = 0;
};

/// Splits a command line on spaces; "double quoted" words keep their spaces.
DriverArgs SplitCommandLine(const std::string& line);

}  // namespace vireon

/// Registers driver commands at start-up from a file in apps/vireon/commands/.
#define VIREON_DRIVER_COMMANDS(name)                    \
  static void name();                                   \
  static const bool name##_registered = (name(), true); \
  static void name()
