// The menu walked as a player without a pointer does it: only arrows (or the D-pad) move the
// focus ring, the game's own focus dump after each press says where it went, and the walk
// learns the ring's moves as it goes. The game runs live on a pipe so each press can depend
// on what the last one did.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "MenuRun.h"

using namespace menutest;
namespace fs = std::filesystem;

namespace {

// The game with its standard input on a named pipe we write to, its output read line by line.
class LiveGame {
 public:
  LiveGame(const Game& g) {
    const fs::path fifo = g.dir + ".in";
    fs::remove(fifo);
    if (mkfifo(fifo.c_str(), 0600) != 0) return;
    err_ = g.dir + ".err";
    const std::string cmd =
        "'" + std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon' --headless --data-dir '" +
        g.dir + "' --script - " + g.flags + " <'" + fifo.string() + "' 2>'" + err_ + "'";
    out_ = popen(cmd.c_str(), "r");
    if (out_) in_ = fopen(fifo.c_str(), "w");  // meets the shell's open of the pipe
  }
  ~LiveGame() { Close(); }
  bool ok() const { return in_ && out_; }

  void Send(const std::string& lines) {
    if (!in_) return;
    fputs(lines.c_str(), in_);
    fflush(in_);
  }
  // Sends `lines` ending in one dump and returns that dump (null when the game stopped).
  json Ask(const std::string& lines) {
    Send(lines);
    char line[1 << 16];
    while (out_ && fgets(line, sizeof line, out_)) {
      json j = json::parse(line, nullptr, false);
      if (j.is_object()) return j;
    }
    return nullptr;
  }
  int Close() {
    if (in_) {
      Send("quit\n");
      fclose(in_);
      in_ = nullptr;
    }
    int rc = -1;
    if (out_) {
      rc = pclose(out_);
      out_ = nullptr;
    }
    return rc;
  }
  // The end of the game's log.
  std::string Errors() const {
    std::ifstream f(err_);
    std::stringstream s;
    s << f.rdbuf();
    const std::string all = s.str();
    return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  std::string err_;
};

bool Active(const json& panels, const std::string& type) {
  for (const json& p : panels["panels"])
    if (p["type"] == type) return p["active"].get<bool>();
  return false;
}

bool Listed(const json& focus, const std::string& path) {
  for (const json& c : focus["controls"])
    if (c == path) return true;
  return false;
}

// Moves the ring to `target` by arrow presses alone, at most `limit` of them. The ring's moves
// are learnt as they are seen: from the focused control, the shortest known way to a control
// with a direction not yet tried, then that direction. Returns the presses it took, or -1.
int WalkTo(LiveGame& game, const std::string& target, const std::string (&arrows)[4],
           std::map<std::string, std::map<int, std::string>>& moves, int limit) {
  json focus = game.Ask("frames 2\ndump focus\n");
  for (int steps = 0; steps <= limit; ++steps) {
    if (focus.is_null()) return -1;
    const std::string at = focus["focused"].is_string() ? focus["focused"].get<std::string>() : "";
    if (at == target && focus["ring"].get<bool>()) return steps;
    int dir = 0;
    if (Listed(focus, at) && focus["ring"].get<bool>()) {
      // Breadth first over the known moves to the nearest control with an untried arrow.
      std::map<std::string, int> firstDir;
      std::deque<std::string> queue{at};
      firstDir[at] = -1;
      std::string found;
      while (!queue.empty() && found.empty()) {
        const std::string n = queue.front();
        queue.pop_front();
        if (n == target || moves[n].size() < 4) {
          found = n;
          break;
        }
        for (const auto& [d, next] : moves[n])
          if (!firstDir.count(next)) {
            firstDir[next] = n == at ? d : firstDir[n];
            queue.push_back(next);
          }
      }
      if (found.empty()) return -1;  // every move known and the target never seen
      if (found == at) {
        while (moves[at].count(dir)) ++dir;
      } else {
        dir = firstDir[found];
      }
    }
    // A ring not shown yet (or a focus that went away) starts over on the main action: that
    // press teaches nothing.
    const bool learn = Listed(focus, at) && focus["ring"].get<bool>();
    focus = game.Ask(arrows[dir] + "\nframes 2\ndump focus\n");
    if (learn && focus.is_object() && focus["focused"].is_string())
      moves[at][dir] = focus["focused"].get<std::string>();
  }
  return -1;
}

}  // namespace

// Every panel the menu opens, reached from the menu by arrows alone, opened by A / Space,
// seen up, and closed by B / Escape; once with the keyboard and once with the controller.
TEST(MenuKeys, EveryMenuPanelIsReachedOpenedAndClosedByArrowsAlone) {
  struct Target {
    const char* button;
    const char* type;  // "video": the guide's house video
  } targets[] = {{"UIManager/MainPanel/MainNode/SetBtn", "SetPanel"},
                 {"UIManager/MainPanel/MainNode/MoreBtn", "MoreGamePanel"},
                 {"UIManager/MainPanel/MainNode/MusicBtn", "MyMusicPanel"},
                 {"UIManager/MainPanel/MainNode/DialBtn", "DialPanel"},
                 {"UIManager/MainPanel/MainNode/AchieveBtn", "AchievePanel"},
                 {"UIManager/MainPanel/SkinBtn", "SkinPanel"},
                 {"UIManager/UserDataPanel/powerBar", "PowerPanel"},
                 {"UIManager/MainPanel/MainNode/Top/diamond/Plus", "DiamondPanel"},
                 {"UIManager/MainPanel/MainNode/Top/heart/Plus", "LifePanel"},
                 {"UIManager/MainPanel/MainNode/GuideBtn", "video"}};
  struct Way {
    const char* name;
    std::string arrows[4];
    const char* press;
    const char* back;
  } ways[] = {{"keys", {"key Up", "key Down", "key Left", "key Right"}, "key Space", "key Escape"},
              {"pad", {"pad up", "pad down", "pad left", "pad right"}, "pad a", "pad b"}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    Game g = MakeGame(std::string("walk-") + w.name,
                      Returning({{"IsProtocol", true}, {"IsRate", true}}), "http://127.0.0.1:1");
    LiveGame game(g);
    ASSERT_TRUE(game.ok());
    game.Send(BootToMenu() + "net on\n");
    std::map<std::string, std::map<int, std::string>> moves;
    for (const Target& t : targets) {
      SCOPED_TRACE(t.button);
      const int steps = WalkTo(game, t.button, w.arrows, moves, 40);
      ASSERT_GE(steps, 0) << "the ring never reached " << t.button << "\n" << game.Errors();
      // The music page is the game's own, outside the panel manager, and the guide is a video:
      // each has its own dump.
      const std::string type = t.type;
      auto up = [&](const json& panels) {
        if (type == "MyMusicPanel") return game.Ask("dump mymusic\n")["open"].get<bool>();
        if (type == "video")
          return game.Ask("dump ads\n")["house"]["player"]["showing"].get<bool>();
        return Active(panels, type);
      };
      json panels = game.Ask(std::string(w.press) + "\nframes 120\ndump panels\n");
      ASSERT_TRUE(panels.is_object()) << game.Errors();
      EXPECT_TRUE(up(panels)) << type << " is not up";
      // The video can be closed once it has played.
      if (type == "video") game.Send("wait 16\n");
      panels = game.Ask(std::string(w.back) + "\nframes 120\ndump panels\n");
      ASSERT_TRUE(panels.is_object()) << game.Errors();
      EXPECT_FALSE(up(panels)) << type << " stayed up";
      // The press that closed it was not also the menu's back key.
      EXPECT_FALSE(Active(panels, "ExitPanel")) << type;
      EXPECT_TRUE(Active(panels, "MainPanel"));
    }
    EXPECT_EQ(game.Close(), 0) << game.Errors();
  }
}
