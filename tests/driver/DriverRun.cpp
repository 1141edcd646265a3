/*
 * Runs the game executable through a shell and gathers its exit code, output lines and error text
 * into a DriverRun. The script and the error output live in files beside the data folder, named
 * after it, so "prefs" gets "prefs.script" and "prefs.script.err" and the folder itself stays
 * untouched.
 */
#include "DriverRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string FreshDataDir(const std::string& name) {
  fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

DriverRun RunDriver(const std::string& script, const std::string& dataDir,
                    const std::string& flags) {
  return RunDriverAt(std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon", script, dataDir,
                     flags);
}

DriverRun RunDriverAt(const std::string& exe, const std::string& script, const std::string& dataDir,
                      const std::string& flags) {
  const fs::path scriptFile =
      fs::path(dataDir).parent_path() / (fs::path(dataDir).filename().string() + ".script");
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the program starts.
  std::ofstream(scriptFile) << script;
  const fs::path errFile = scriptFile.string() + ".err";
  const std::string cmd = "'" + exe + "' --headless --data-dir '" + dataDir + "' --script '" +
                          scriptFile.string() + "' " + flags + " 2>'" + errFile.string() + "'";
  DriverRun run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  // A program ended by a signal has no exit status and reports -1, as does a failed popen.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  std::ifstream err(errFile);
  std::ostringstream e;
  e << err.rdbuf();
  run.errors = e.str();
  return run;
}
