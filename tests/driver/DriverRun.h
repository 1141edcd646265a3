#pragma once
// Runs the real game executable headless with a script and collects what it prints.
#include <string>
#include <vector>

struct DriverRun {
  int exitCode = -1;
  std::vector<std::string> lines;  ///< standard output, one entry per line
  std::string errors;              ///< standard error
};

/// Runs `vireon --headless <flags>` with `script` on standard input, in `dataDir`.
DriverRun RunDriver(const std::string& script, const std::string& dataDir,
                    const std::string& flags = "");
/// The same with another build of the executable (a copy beside its own content-roots.txt).
DriverRun RunDriverAt(const std::string& exe, const std::string& script, const std::string& dataDir,
                      const std::string& flags = "");
/// A fresh empty folder under the build tree.
std::string FreshDataDir(const std::string& name);
