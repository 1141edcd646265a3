// The command lines of the shipped programs: --help and --version leave with 0, a flag nobody
// knows with 2 and a usage line, and the window build without a display fails loudly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Ran {
  int exitCode = -1;
  std::string output;  ///< standard output and standard error together
};

Ran Shell(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return ran;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) ran.output.append(buf.data(), n);
  const int status = pclose(pipe);
  ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

const std::string kBin = VIREON_BINARY_DIR;
const std::string kGame = kBin + "/apps/vireon/vireon";

struct Program {
  std::string command;  ///< program and its leading words
  std::string flag;     ///< one flag its help must describe
};

const Program kPrograms[] = {
    {kGame, "--headless"},
    {kGame + " fetch", "--md5"},
    {kBin + "/tools/songgen/vireon-songgen", "--preview"},
    {kBin + "/tools/content-server/vireon-content-server", "--drop-after"},
    {kBin + "/tools/content-server/vireon-promo-content", "SERVER_PROMOTION_DIR"},
    {kBin + "/game/ui/vireon_uiart", "OUTPUT_FOLDER"},
};

TEST(desktop_command_line, HelpVersionAndUnknownFlags) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.command);
    const Ran help = Shell(p.command + " --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find(p.flag), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos);

    const Ran version = Shell(p.command + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find(VIREON_VERSION), std::string::npos) << version.output;

    const Ran unknown = Shell(p.command + " --no-such-flag");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("--help"), std::string::npos) << unknown.output;
  }
}

TEST(desktop_command_line, ValuesWithEqualsOrSpaceAndBadValues) {
  // --version ends the run once the flags before it have been read.
  EXPECT_EQ(Shell(kGame + " --fps=30 --dt 0.02 --version").exitCode, 0);
  EXPECT_EQ(Shell(kGame + " --level=Minuet --data-dir /tmp --version").exitCode, 0);
  for (const char* bad : {"--fps=-1", "--fps abc", "--dt 0", "--dt=2", "--level", "--frames x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Shell(kGame + " " + bad).exitCode, 2);
  }
}

TEST(desktop_command_line, NoDisplayIsAnErrorUnlessHeadless) {
  const std::string noDisplay =
      "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ";
  const std::string data = " --data-dir '" + kBin + "/tests/desktop/nodisplay'";
  const Ran window = Shell(noDisplay + kGame + data + " --frames 2");
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_NE(window.output.find("no display"), std::string::npos) << window.output;
  const Ran headless = Shell("echo 'frames 2' | " + noDisplay + kGame + data + " --headless");
  EXPECT_EQ(headless.exitCode, 0) << headless.output;
}

}  // namespace
