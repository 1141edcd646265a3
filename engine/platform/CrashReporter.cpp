/*
 * Keeps a copy of the latest log lines in fixed storage and, on a fatal signal, writes them with a
 * backtrace into a report file. Install fills the storage first, then registers Remember as log
 * listener and Handle as signal handler, so a crash finds everything in place. Remember and Handle
 * share only the Store, where an atomic counter tells the handler which lines are complete.
 * TakeNewReports works apart from them, on the files alone, and is meant for a later start.
 */
#include "engine/platform/CrashReporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>

// Has to stand before the include: backward.hpp reads it to choose libdw for resolving symbols.
#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include "engine/io/Log.h"

namespace eng::CrashReporter {
namespace fs = std::filesystem;

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kLines = 40;
constexpr size_t kLineBytes = 400;

// The handler reads these without locks: fixed storage written before any crash can need it.
// The log lines are copied as they are written (the handler must not take the log's lock,
// which the crashing thread may hold).
struct Store {
  char folder[4096] = {};
  char program[128] = {};
  char lines[kLines][kLineBytes] = {};
  // Counts every line ever copied and is not wrapped itself; the slot is this number modulo
  // kLines.
  std::atomic<size_t> written{0};
  std::mutex writer;  // between writing threads only
  // Set by the first crash and not cleared again, so one process writes at most one report.
  std::atomic<bool> crashing{false};
  bool installed = false;
};

// Install calls this before it sets any handler, so the static is already constructed when Handle
// asks for it.
Store& store() {
  static Store s;
  return s;
}

// Cuts what does not fit and always terminates: a 400-byte slot keeps at most 399 characters.
// `size` must be at least 1.
void Copy(char* to, size_t size, std::string_view from) {
  const size_t n = std::min(size - 1, from.size());
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

void Remember(log::Level, std::string_view line) {
  Store& s = store();
  std::lock_guard lock(s.writer);
  const size_t i = s.written.load(std::memory_order_relaxed);
  Copy(s.lines[i % kLines], kLineBytes, line);
  // Raised only after the text is in its slot; the release pairs with the acquire in Handle, which
  // then sees the finished line.
  s.written.store(i + 1, std::memory_order_release);
}

// Plain write calls, without a buffer or an allocation. A short write continues with the rest; an
// error or zero gives up on this text.
void Put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
  }
  return "signal";
}

void Handle(int sig, siginfo_t* info, void* context) {
  Store& s = store();
  // A crash inside the report (or on a second thread) goes straight to the default action.
  if (!s.crashing.exchange(true)) {
    char stamp[32] = "unknown-time";
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (gmtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    char path[4200];
    std::snprintf(path, sizeof path, "%.4000s/crash-%.20s.txt", s.folder, stamp);
    // O_EXCL makes the open fail when the name exists, so an earlier report of the same second is
    // not overwritten.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {  // two crashes within a second
      std::snprintf(path, sizeof path, "%.4000s/crash-%.20s-%d.txt", s.folder, stamp,
                    int(::getpid()));
      fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd >= 0) {
      char head[512];
      std::snprintf(head, sizeof head,
                    "%.120s crashed: %s (signal %d) at %.20s UTC, address %p\n\n", s.program,
                    SignalName(sig), sig, stamp, info ? info->si_addr : nullptr);
      Put(fd, head);
      Put(fd, "Backtrace (innermost first):\n");
      backward::StackTrace trace;
      void* at = nullptr;
#ifdef REG_RIP
      // The instruction pointer saved with the signal lets the trace start at the faulting code
      // instead of inside this handler.
      if (context)
        at = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#endif
      if (at)
        trace.load_from(at, 48, context, info ? info->si_addr : nullptr);
      else
        trace.load_here(48, context, info ? info->si_addr : nullptr);
      // The stream gets a duplicate descriptor because fclose closes what it owns; `fd` stays open
      // for the log lines. Closing also flushes, which keeps the backtrace ahead of them.
      if (FILE* f = ::fdopen(::dup(fd), "w")) {
        backward::Printer printer;
        printer.snippet = false;
        printer.address = true;
        printer.color_mode = backward::ColorMode::never;
        printer.print(trace, f);
        std::fclose(f);
      }
      Put(fd, "\nLast log lines:\n");
      const size_t end = s.written.load(std::memory_order_acquire);
      // Oldest first: with 45 lines written, i runs from 5 to 44, reading slots 5 to 39 and then 0
      // to 4.
      for (size_t i = end > kLines ? end - kLines : 0; i < end; ++i) {
        Put(fd, s.lines[i % kLines]);
        Put(fd, "\n");
      }
      ::fsync(fd);
      ::close(fd);
      Put(STDERR_FILENO, "crash report: ");
      Put(STDERR_FILENO, path);
      Put(STDERR_FILENO, "\n");
    }
  }
  // The default action, as if no handler had been there (exit status, core dump).
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VIREON_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VIREON_SANITIZED 1
#endif
#endif

void Install(const fs::path& folder, const std::string& program) {
#ifdef VIREON_SANITIZED
  // The sanitizers report fatal signals themselves, better than we can.
  (void)folder;
  (void)program;
  (void)&Handle;
  (void)&Remember;
  return;
#endif
  Store& s = store();
  std::error_code ec;
  fs::create_directories(folder, ec);
  Copy(s.folder, sizeof s.folder, folder.string());
  Copy(s.program, sizeof s.program, program);
  // Comes after the copies, so a second call still changes folder and program but does not add the
  // listener twice.
  if (s.installed) return;
  s.installed = true;
  // The lines written before the handler was there count too (the start-up).
  for (const std::string& line : log::Recent()) Remember(log::Level::Info, line);
  log::AddListener(&Remember);
  // Its own stack, so that a stack overflow can still be reported.
  static std::vector<char> altStack(256 * 1024);
  // The stack memory is static because the system goes on using it after Install returns.
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = &Handle;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // No further signals are blocked, so a different fatal signal during the report enters Handle
  // again, finds `crashing` set and takes the default action.
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

std::vector<fs::path> TakeNewReports(const fs::path& folder) {
  // With the error code a missing folder gives an empty list instead of an exception.
  std::error_code ec;
  std::vector<fs::path> reports;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("crash-", 0) == 0 && e.path().extension() == ".txt" && name != "crash-seen.txt")
      reports.push_back(e.path());
  }
  // The stamp in the name runs from year to second at fixed width, so name order is time order.
  std::sort(reports.begin(), reports.end());
  const fs::path seenFile = folder / "crash-seen.txt";
  std::set<std::string> seen;
  if (std::ifstream in(seenFile); in)
    for (std::string line; std::getline(in, line);) seen.insert(line);
  std::vector<fs::path> fresh;
  for (const auto& r : reports)
    if (!seen.count(r.filename().string())) fresh.push_back(r);
  if (!fresh.empty()) {
    // Appends, so names from earlier calls stay listed.
    std::ofstream out(seenFile, std::ios::app);
    for (const auto& r : fresh) out << r.filename().string() << '\n';
  }
  return fresh;
}

}  // namespace eng::CrashReporter
