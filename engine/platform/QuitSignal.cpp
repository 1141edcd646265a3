#include "engine/platform/QuitSignal.h"

#include <csignal>

namespace eng {
namespace {

volatile std::sig_atomic_t g_raised = 0;

void OnQuitSignal(int signal) {
  g_raised = signal;
}

}  // namespace

void QuitSignal::Install() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read waiting for the next script line gives up
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int QuitSignal::Raised() {
  return g_raised;
}

void QuitSignal::Reset() {
  g_raised = 0;
}

void QuitSignal::Raise(int signal) {
  g_raised = signal;
}

}  // namespace eng
