// The settings a player changes from the settings panel with keys alone: the comfort switches
// and the key bindings, kept in the settings file for the next start.
#include <gtest/gtest.h>

#include "MenuRun.h"

using namespace menutest;

namespace {

const std::string kClosed = "http://127.0.0.1:1";  // nothing listens there

std::string Keys(const std::string& key, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += "key " + key + "\nframes 2\n";
  return s;
}

}  // namespace

// The first key puts the ring on the close button, the arrows walk down the rows; Enter turns
// "Reduce flashes" and "Reduce camera motion" on, the rows say so, and the next start keeps both.
TEST(ComfortSettings, TurnedOnByKeysShownAndKept) {
  Game g = MakeGame("comfort", Returning(), kClosed);
  const std::string rows = "UIManager/SetPanel/root/";
  const DriverRun first =
      RunDriver(BootToMenu() + "dump comfort\npanel show SETPANEL\nframes 60\n" + Keys("Down", 5) +
                    "dump focus\nkey Enter\nframes 2\n" + Keys("Down", 1) +
                    "key Enter\nframes 2\n" + "dump comfort\ndump object " + rows +
                    "FlashesBtn/Status\ndump object " + rows + "MotionBtn/Status\n",
                g.dir, g.flags);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const auto comfort = Dumps(first, "reduceFlashes");
  ASSERT_EQ(comfort.size(), 2u);
  EXPECT_EQ(comfort[0], (json{{"reduceFlashes", false}, {"reduceMotion", false}}));
  EXPECT_EQ(Dumps(first, "focused").at(0)["focused"], rows + "FlashesBtn");
  EXPECT_EQ(comfort[1], (json{{"reduceFlashes", true}, {"reduceMotion", true}}));
  const auto statuses = Dumps(first, "components");
  ASSERT_EQ(statuses.size(), 2u);
  for (const json& s : statuses) EXPECT_NE(s.dump().find("\"text\":\"ON\""), std::string::npos);

  const DriverRun second =
      RunDriver("dump comfort\nframes 5\ndump camera\n", g.dir, g.flags + " --level Minuet");
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(Dumps(second, "reduceFlashes").at(0),
            (json{{"reduceFlashes", true}, {"reduceMotion", true}}));
  EXPECT_EQ(Dumps(second, "ShakeAmount").at(0)["reduceMotion"], true);
}

// The controls page by keys alone: the ring walks to a cell, Enter listens, the next key or
// controller button becomes the action's; a key another action holds is refused with a tip and
// changes nothing. The choice is kept, the rebound key plays (J starts the level and the run
// from the menu), and the page's reset brings the defaults back.
TEST(KeyBindings, RebindByKeysRefuseAConflictKeepAndReset) {
  Game g = MakeGame("bindings", Returning({{"Power", 5}, {"IsRate", true}}), kClosed);
  const std::string cells = "UIManager/SetPanel/keysNode/";
  const DriverRun first = RunDriver(
      BootToMenu() + "panel show SETPANEL\nframes 60\n" + Keys("Down", 7) +
          "dump focus\nkey Enter\nframes 10\n" + Keys("Down", 1) + Keys("Left", 1) +
          "dump focus\nkey Enter\nframes 2\nkeyboard J\nframes 2\n" + Keys("Down", 2) +
          "dump focus\nkey Enter\nframes 2\nkeyboard J\nframes 2\ndump tip\n" + Keys("Up", 2) +
          Keys("Right", 1) + "dump focus\nkey Enter\nframes 2\npad leftstick\nframes 2\n" +
          "dump keys\ndump object " + cells + "tap/KeyBtn/Text\n",
      g.dir, g.flags);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const auto focus = Dumps(first, "focused");
  ASSERT_EQ(focus.size(), 4u);
  EXPECT_EQ(focus[0]["focused"], "UIManager/SetPanel/root/KeysBtn");
  EXPECT_EQ(focus[1]["focused"], cells + "tap/KeyBtn");
  EXPECT_EQ(focus[2]["focused"], cells + "fullscreen/KeyBtn");
  EXPECT_EQ(focus[3]["focused"], cells + "tap/PadBtn");
  EXPECT_EQ(Dumps(first, "tip").at(0)["tip"], "J is already used for Tap");
  const json keys = Dumps(first, "capturing").at(0);
  EXPECT_EQ(keys["tap"]["keys"], json::array({"J"}));
  EXPECT_EQ(keys["tap"]["pad"], json::array({"leftstick"}));
  EXPECT_EQ(keys["fullscreen"]["keys"], json::array({"F11"})) << "the refused key left it";
  EXPECT_NE(Dumps(first, "components").at(0).dump().find("\"text\":\"J\""), std::string::npos);

  // Kept for the next start, and played: J presses like Space did.
  const DriverRun second = RunDriver(BootToMenu() +
                                         "net on\ndump keys\nkeyboard J\nframes 120\ndump menu\n"
                                         "auto on\nkeyboard J\nframes 10\ndump session\n",
                                     g.dir, g.flags);
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_EQ(Dumps(second, "capturing").at(0)["tap"]["keys"], json::array({"J"}));
  EXPECT_EQ(Dumps(second, "panel").at(0)["panel"]["state"], "waiting");
  EXPECT_NE(Dumps(second, "bundleLength").at(0)["line"]["lineStatus"], "Idle");

  const DriverRun third =
      RunDriver(BootToMenu() +
                    "panel show SETPANEL\nframes 60\nclick UIManager/SetPanel/root/"
                    "KeysBtn\nframes 5\nclick " +
                    cells + "ResetBtn\nframes 2\ndump keys\n",
                g.dir, g.flags);
  ASSERT_EQ(third.exitCode, 0) << third.errors;
  const json reset = Dumps(third, "capturing").at(0);
  EXPECT_EQ(reset["tap"]["keys"], json::array({"Space"}));
  EXPECT_EQ(reset["pause"]["pad"], json::array({"b", "back"}));
}
