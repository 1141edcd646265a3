#pragma once
// Crash reports: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) the process writes
// "crash-<UTC time>.txt" into a folder: the program, the signal, a symbolised backtrace
// (backward-cpp over elfutils' libdw) and the last lines of the engine log; then the signal's
// default action ends it as before. The next start names each new report once.
#include <filesystem>
#include <string>
#include <vector>

namespace eng::CrashReporter {

/// Installs the handlers (once per process; a second call only moves the folder). `program`
/// heads the report, e.g. "vireon 0.1.0".
void Install(const std::filesystem::path& folder, const std::string& program);

/// The reports in `folder` that no earlier call has returned, oldest first; remembers them
/// (file "crash-seen.txt" in the folder) so each is returned once.
std::vector<std::filesystem::path> TakeNewReports(const std::filesystem::path& folder);

}  // namespace eng::CrashReporter
