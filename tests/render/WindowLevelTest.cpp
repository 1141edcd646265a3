// The window build (no --headless) on the offscreen video driver: level 0 driven by a script,
// its screenshot checked for the track and the line, not just the sky. Skipped without GL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct WindowRun {
  int exitCode = -1;
  std::string errors;
};

WindowRun RunWindowBuild(const fs::path& dir, const std::string& script, const std::string& flags) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path scriptFile = dir / "script.txt", errFile = dir / "stderr.txt";
  std::ofstream(scriptFile) << script;
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                          std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon' --data-dir '" +
                          (dir / "data").string() + "' --script '" + scriptFile.string() + "' " +
                          flags + " >/dev/null 2>'" + errFile.string() + "'";
  WindowRun run;
  const int status = std::system(cmd.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile);
  std::ostringstream text;
  text << err.rdbuf();
  run.errors = text.str();
  return run;
}

TEST(WindowLevel, LevelZeroInTheWindowShowsTrackAndLineOverTheSky) {
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / "render-window-level";
  const std::string png = (dir / "shot.png").string();
  WindowRun run = RunWindowBuild(dir, "auto on\nstart\nframes 90\nscreenshot " + png + "\nquit\n",
                                 "--level Minuet");
  if (run.errors.find("needs an OpenGL 3.3 window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << run.errors;
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  SDL_Surface* shot = IMG_Load(png.c_str());
  ASSERT_NE(shot, nullptr) << run.errors;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(shot);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 720);
  EXPECT_EQ(rgba->h, 1280);
  // Level 0's sky is a cool blue (blue above red); its tiles are warm off-whites and beiges
  // (red above blue, all bright); the line is orange (red high, blue low).
  int sky = 0, track = 0, line = 0;
  const int total = rgba->w * rgba->h;
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      const int r = row[4 * x], g = row[4 * x + 1], b = row[4 * x + 2];
      if (std::abs(r - 168) <= 4 && std::abs(g - 220) <= 4 && std::abs(b - 235) <= 4) ++sky;
      if (r > 170 && g > 150 && b > 120 && r > b + 15) ++track;
      if (r > 200 && g > 120 && g < 200 && b < 90) ++line;
    }
  }
  SDL_FreeSurface(rgba);
  EXPECT_GT(sky, total / 10) << "the sky colour fills the background";
  EXPECT_LT(sky, total * 9 / 10) << "more than the sky is drawn";
  EXPECT_GT(track, total / 100) << "the track's tiles are in view";
  EXPECT_GT(line, total / 1000) << "the line is in view";
}

// SIGTERM ends a scripted window run at its next frame, through the ordinary quit, whether
// the script is in the middle of a long wait or waiting for its next line on standard input.
TEST(WindowLevel, TerminatedScriptedRunQuitsAtOnceAsAClosedWindow) {
  struct Case {
    const char* what;
    bool fromStdin;
  };
  for (const Case c : {Case{"script file, inside a long wait", false},
                       Case{"standard input, waiting for a line", true}}) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / "render-window-sigterm";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string script = "prefs sigterm_probe 7\nauto on\nstart\nwait 600\ndump session\n";
    std::ofstream(dir / "script.txt") << script;
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const std::string cmd =
        "exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
        std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon' --data-dir '" +
        (dir / "data").string() + "' --level Minuet --script " +
        (c.fromStdin ? std::string("-") : "'" + (dir / "script.txt").string() + "'") + " >'" +
        (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(input[0], 0);
      close(input[0]);
      close(input[1]);
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    // Standard input gets the probe line only, then stays open.
    const std::string first = "prefs sigterm_probe 7\n";
    if (c.fromStdin) ASSERT_EQ(write(input[1], first.data(), first.size()), ssize_t(first.size()));
    auto read = [](const fs::path& f) {
      std::ifstream in(f);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    };
    // Running once the probe preference is saved (a bound, not a timing).
    for (int i = 0;
         i < 400 && read(dir / "data" / "prefs.json").find("sigterm_probe") == std::string::npos;
         ++i)
      usleep(50 * 1000);
    if (read(dir / "err.txt").find("needs an OpenGL 3.3 window") != std::string::npos) {
      close(input[1]);
      waitpid(pid, nullptr, 0);
      GTEST_SKIP() << "no GL context here";
    }
    ASSERT_NE(read(dir / "data" / "prefs.json").find("sigterm_probe"), std::string::npos)
        << read(dir / "err.txt");
    kill(pid, SIGTERM);
    int status = 0;
    bool reaped = false;
    for (int i = 0; i < 400 && !reaped; ++i) {
      reaped = waitpid(pid, &status, WNOHANG) == pid;
      if (!reaped) usleep(50 * 1000);
    }
    close(input[1]);
    if (!reaped) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "still running 20 s after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read(dir / "err.txt");
    EXPECT_NE(read(dir / "err.txt").find("quitting as when the window is closed"),
              std::string::npos);
    EXPECT_EQ(read(dir / "out.txt"), "");  // the wait never finished
    EXPECT_NE(read(dir / "data" / "prefs.json").find("sigterm_probe"), std::string::npos);
  }
}

}  // namespace
