// The delay from a tap to the frame that shows the turn, in the window build: SDL key events
// pushed from another thread at random moments (as a keyboard's arrive), the game's own frame
// loop under its frame cap, the time from each event to the buffer swap of the frame whose line
// has turned. Prints the median and the 95th percentile, with the frame time and the audio
// output latency of the same run.
//   bench_input_to_turn [TAPS (200)] [FPS (60)]
// Without a display it draws offscreen (SDL_VIDEODRIVER=offscreen unless set).
#include <cstdlib>
#include <iostream>

#include "apps/vireon/LatencyProbe.h"

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  vireon::LatencyProbeSettings settings;
  settings.taps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  vireon::Options options;
  options.maxFps = argc > 2 ? std::max(0, std::atoi(argv[2])) : 60;
  std::cout << "input to turn, window build, " << settings.taps << " taps at " << options.maxFps
            << " fps:\n";
  return vireon::RunLatencyReport(options, std::cout, settings);
}
