// The small panels through the real executable: the music setting across a restart, quitting
// from the exit and notice panels, and the back key on every panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "DriverRun.h"
#include "tests/net/TestServers.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Searches from the newest line back, so a key dumped more than once gives its latest state. Lines
// that are not JSON are skipped, because parsing without exceptions gives a discarded value that
// is not an object. With no match the result is null, and reading a bool from it throws and fails
// the test.
json LastDump(const DriverRun& run, const std::string& key) {
  for (auto it = run.lines.rbegin(); it != run.lines.rend(); ++it) {
    auto j = json::parse(*it, nullptr, false);
    if (j.is_object() && j.contains(key)) return j;
  }
  return json();
}

// Takes the first line with a "muted" key, searching forward. Each script here dumps the song
// once, so there is just one to find.
json Song(const DriverRun& run) {
  for (const auto& line : run.lines) {
    auto j = json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("muted")) return j;
  }
  return json();
}

// The wait lets the song run before it is dumped, which the check on its time needs.
const char* kPlay = "level Minuet\nstart\nwait 1\ndump song\ndump record\n";

}  // namespace

// All three runs share one data directory. The first shows that music starts audible, the second
// switches it off, and the third presses nothing, so its silence can only come from saved data.
TEST(SmallPanelsDriver, MusicOffSilencesTheNextLevelsSongAndSurvivesARestart) {
  const std::string dir = FreshDataDir("small-music");
  auto before = RunDriver(kPlay, dir);
  ASSERT_EQ(before.exitCode, 0) << before.errors;
  EXPECT_FALSE(Song(before)["muted"].get<bool>());
  EXPECT_TRUE(Song(before)["playing"].get<bool>());

  // The text before the plus is a literal and kPlay is a plain pointer, so kPlay has to become a
  // std::string before the two can be joined.
  auto off = RunDriver(
      "panel show SETPANEL\nframes 2\nclick UIManager/SetPanel/root/MusicBtn\n"
      "dump object UIManager/SetPanel/root/MusicBtn/BgmStatus\n" +
          std::string(kPlay),
      dir);
  ASSERT_EQ(off.exitCode, 0) << off.errors;
  json song = Song(off);
  EXPECT_TRUE(song["muted"].get<bool>()) << song;
  EXPECT_TRUE(song["playing"].get<bool>()) << "the song still runs as the line's clock";
  EXPECT_GT(song["time"].get<double>(), 0.5);

  auto restarted = RunDriver(kPlay, dir);
  ASSERT_EQ(restarted.exitCode, 0) << restarted.errors;
  EXPECT_TRUE(Song(restarted)["muted"].get<bool>());
  EXPECT_FALSE(LastDump(restarted, "OpenBGM")["OpenBGM"].get<bool>());
}

TEST(SmallPanelsDriver, DecliningTheNoticeQuitsAndTheNoticeComesBackOnTheNextStart) {
  const std::string dir = FreshDataDir("small-decline");
  // The boot fills its bar over 7 s, then offers the notice to a new player.
  const std::string boot = "wait 9\ndump panels\n";
  // The record dump after the click is there to prove that it is not reached: only the panel dump
  // from before the click may print.
  auto run = RunDriver(boot + "click UIManager/NoticePanel/root/DeclineBtn\ndump record\n", dir);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 1u) << "nothing runs after the game ended";
  EXPECT_EQ(json::parse(run.lines[0])["curType"], "NoticePanel") << run.lines[0];
  // The reason for quitting goes to the error output, which keeps the dump lines pure JSON.
  EXPECT_NE(run.errors.find("quit: the terms were declined"), std::string::npos) << run.errors;

  // The same directory is used again, so this start sees what declining left behind: no consent
  // and still a new player, hence the notice again.
  auto next = RunDriver(boot + "dump record\n", dir);
  ASSERT_EQ(next.lines.size(), 2u) << next.errors;
  const json panels = json::parse(next.lines[0]);
  EXPECT_EQ(panels["curType"], "NoticePanel");
  EXPECT_TRUE(panels["panels"][0]["active"].get<bool>());
  const json record = json::parse(next.lines[1]);
  EXPECT_TRUE(record["newPlayer"].get<bool>());
  EXPECT_FALSE(record["IsProtocolNew"].get<bool>());
}

TEST(SmallPanelsDriver, TheTermsAndPrivacyComeFromTheDocumentHost) {
  const fs::path served = fs::path(VIREON_BINARY_DIR) / "server";
  ASSERT_TRUE(fs::exists(served / "protocol" / "tos.txt"));
  auto server = nettest::StartContentServer(served);
  const std::string dir = FreshDataDir("small-documents");
  const fs::path config = fs::path(dir).parent_path() / "small-documents.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // driver starts and reads it.
  std::ofstream(config) << json{{"documentHost", server->base()}}.dump();
  auto run = RunDriver(
      "panel show SETPANEL\nframes 2\nclick UIManager/SetPanel/root/TermsBtn\n"
      "click UIManager/SetPanel/root/PrivacyBtn\ndump links\n",
      dir, "--config " + config.string());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // The links are dumped by the last command, so they are on the last line.
  const auto links = json::parse(run.lines.back())["links"];
  ASSERT_EQ(links.size(), 2u);
  for (const std::string doc : {"tos.txt", "privacy.txt"}) {
    SCOPED_TRACE(doc);
    const std::string url = server->base() + "/protocol/" + doc;
    // Looks for each address anywhere in the list, so the order of the two clicks does not matter
    // here.
    EXPECT_NE(std::find(links.begin(), links.end(), url), links.end()) << links;
    // What the browser gets is the text we ship.
    const fs::path got = fs::path(dir) / doc;
    const std::string fetch = std::string(VIREON_BINARY_DIR) + "/apps/vireon/vireon fetch " + url +
                              " --out " + got.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(fetch.c_str()), 0);
    // The server hands out the copy in the build directory, and this compares it with the source
    // tree, so an outdated copy fails as well.
    EXPECT_EQ(nettest::ReadAll(got), nettest::ReadAll(fs::path(VIREON_SOURCE_DIR) /
                                                      "tools/content-server/protocol" / doc));
  }
}

// The dump after the click must not run, so a clean exit with no output at all shows that the game
// ended at the button.
TEST(SmallPanelsDriver, TheExitPanelsQuitEndsTheRun) {
  auto run = RunDriver(
      "panel show EXITPANEL\nframes 2\nclick UIManager/ExitPanel/root/ExitBtn\ndump panels\n",
      FreshDataDir("small-quit"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.lines.empty());
  EXPECT_NE(run.errors.find("quit: the exit panel"), std::string::npos) << run.errors;
}

TEST(SmallPanelsDriver, EscapeClosesEachPanelThatTheBackKeyServes) {
  struct Case {
    const char* panel;
    const char* before;  // commands after opening it
    int escapes;         // back presses until it is closed
  };
  // The settings panel with its more-games page open needs two presses: the first returns to the
  // settings page and the second closes the panel.
  for (Case c :
       {Case{"SETPANEL", "", 1}, Case{"SETPANEL", "click UIManager/SetPanel/root/MoreBtn\n", 2},
        Case{"EXITPANEL", "", 1}, Case{"MOREGAMEPANEL", "", 1}}) {
    SCOPED_TRACE(std::string(c.panel) + " " + c.before);
    std::string script = std::string("panel show ") + c.panel + "\nframes 2\n" + c.before;
    // One dump before each press and one after the last give escapes + 1 lines. With two presses,
    // dumps 0 and 1 must show the panel open and dump 2 closed.
    for (int i = 0; i < c.escapes; ++i) script += "dump panels\nkey Escape\nframes 2\n";
    script += "dump panels\n";
    auto run = RunDriver(script, FreshDataDir("small-escape"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), static_cast<size_t>(c.escapes + 1));
    for (int i = 0; i <= c.escapes; ++i) {
      // Closing may bring the user-data bar back: look at the panel itself.
      const json panels = json::parse(run.lines[i])["panels"];
      // The command takes the enum name while the dump gives the type name, so the two are matched
      // by hand here.
      const std::string name = std::string(c.panel) == "SETPANEL"    ? "SetPanel"
                               : std::string(c.panel) == "EXITPANEL" ? "ExitPanel"
                                                                     : "MoreGamePanel";
      // Stays null when the panel is not in the dump, so a missing panel fails the next check
      // instead of passing as closed.
      json panel;
      for (const json& p : panels)
        if (p["type"] == name) panel = p;
      ASSERT_FALSE(panel.is_null()) << panels;
      EXPECT_EQ(panel["active"].get<bool>(), i < c.escapes) << "after " << i << " escapes";
    }
  }
}
