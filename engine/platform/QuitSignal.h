#pragma once
// SIGTERM and SIGINT as a request to quit: the handler only records the signal, and the frame
// loop's owner ends the run at the next frame, through the same path as closing the window.
namespace eng {

class QuitSignal {
 public:
  /// Installs the handlers (before SDL starts, which then leaves them alone). Blocking reads
  /// (a driver script on standard input) are interrupted rather than resumed.
  static void Install();
  /// A signal arrived; the number, or 0.
  static int Raised();
  /// Tests: forget or fake an arrival.
  static void Reset();
  static void Raise(int signal);
};

}  // namespace eng
