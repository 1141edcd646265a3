// Window start to first frame: the game's window build against a bare SDL window with a GL 3.3
// core context that clears and shows one frame, both started as fresh processes in turn (A B A
// B ...) on the same display, so the ratio holds on a busy machine. Each program writes
// "first frame presented" to standard error once its first frame is swapped; the time is taken
// from the spawn to that line. Needs a display (xvfb-run works):
//
//   xvfb-run -a -s "-screen 0 1280x1400x24" build/release/bench/desktop/bench_window_start [RUNS]
//
// `bench_window_start bare` is the bare window itself; `bench_window_start floor [N]` also runs
// N uncapped frames of clear and swap and prints their median (the floor a level frame is
// compared with).
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int Bare(int frames) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720,
                                   1280, SDL_WINDOW_OPENGL);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!c) return 1;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  std::fprintf(stderr, "first frame presented\n");
  // `floor N`: N more frames of clear and swap, uncapped: the least a frame can cost here.
  if (frames > 0) {
    SDL_GL_SetSwapInterval(0);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
      const auto a = std::chrono::steady_clock::now();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      SDL_GL_SwapWindow(w);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("clear and swap, 720x1280, %d frames: median %.3f ms\n", frames, ms[ms.size() / 2]);
  }
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

// Milliseconds from the spawn to the line, or a negative number when it never came.
double TimeToFirstFrame(const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  std::string seen;
  double ms = -1;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) {
    seen.append(buf, size_t(n));
    if (ms < 0 && seen.find("first frame presented") != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
  }
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "bare") return Bare(0);
  if (argc > 1 && std::string(argv[1]) == "floor") return Bare(argc > 2 ? std::atoi(argv[2]) : 600);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::filesystem::path data =
      std::filesystem::path(VIREON_BINARY_DIR) / "bench-data" / "window-start";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::vector<std::string> game = {std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon",
                                         "--data-dir", data.string(), "--frames", "1"};
  std::vector<double> a, b, ratio;
  for (int i = 0; i < runs + 1; ++i) {
    const double g = TimeToFirstFrame(game), w = TimeToFirstFrame({self, "bare"});
    if (g < 0 || w < 0) {
      std::fprintf(stderr, "a run did not show its first frame (no display?)\n");
      return 1;
    }
    if (i == 0) continue;  // warm-up: caches
    a.push_back(g);
    b.push_back(w);
    ratio.push_back(g / w);
  }
  std::printf("window start to first frame, %d runs each, in turn:\n", runs);
  std::printf("  game window: median %.1f ms (min %.1f, max %.1f)\n", Median(a),
              *std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));
  std::printf("  bare SDL GL 3.3 window: median %.1f ms (min %.1f, max %.1f)\n", Median(b),
              *std::min_element(b.begin(), b.end()), *std::max_element(b.begin(), b.end()));
  const double r = Median(ratio);
  std::printf("goal: game / bare = %.2f, median of the pairs (<= 2): %s\n", r,
              r <= 2 ? "ok" : "MISSED");
  return r <= 2 ? 0 : 1;
}
