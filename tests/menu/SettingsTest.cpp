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
