// The line's rules, played in this process on the fixture level and on small made-up tracks.
#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <zip.h>
#include <nlohmann/json.hpp>

#include "LevelGame.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/level/TrackReset.h"
#include "game/level/track/CameraController.h"
#include "game/progress/PlayerLocalData.h"

using nlohmann::json;
using vireon::LineController;
using Status = LineController::LineStatus;

namespace {

// A small track in the scene format: the line with its templates, floor tiles by their top
// height, and whatever else a test adds.
struct MiniTrack {
  // Holds what the test itself adds; Write appends the line and its templates to a copy.
  json objects = json::array();
  int nextId = 1000;

  // The position is the tile's centre, half a unit under the wanted top: top 0 gives y = -0.5 and
  // top -1 gives y = -1.5.
  void Tile(float x, float top, float z) {
    objects.push_back({{"name", "Tile"},
                       {"position", {x, top - 0.5f, z}},
                       {"static", true},
                       {"components", {{{"type", "BoxCollider"}}}}});
  }
  // The trigger sits on the parent, and Model comes before Effect because the crown cases look at
  // child 0 as the drawn model. Effect starts inactive, so a burst does not show before the crown
  // is taken.
  void Crown(const std::string& name, glm::vec3 pos, glm::vec3 size) {
    objects.push_back(
        {{"name", name},
         {"position", {pos.x, pos.y, pos.z}},
         {"components",
          {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {size.x, size.y, size.z}}}}},
         {"children",
          {{{"name", "Model"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cone"}}}}},
           {{"name", "Effect"}, {"active", false}, {"components", {{{"type", "BurstEffect"}}}}}}}});
  }
  // Returns the path of a complete scene file. The ids 1 to 3 link the inactive templates to the
  // LineController fields below, so both places have to change together. Since the additions go
  // into a copy, the track can be extended and written again without a second line in it.
  std::string Write(const std::string& name) {
    json all = objects;
    all.push_back({{"name", "rootTail"}});
    all.push_back({{"id", 1},
                   {"name", "Tail2"},
                   {"active", false},
                   {"scale", {0.9, 0.9, 0}},
                   {"components", {{{"type", "MeshRenderer"}, {"material", "MiniTail2"}}}}});
    all.push_back({{"id", 2},
                   {"name", "Tail"},
                   {"active", false},
                   {"scale", {0.9, 0.9, 0}},
                   {"components", {{{"type", "MeshRenderer"}, {"material", "MiniTail"}}}}});
    all.push_back(
        {{"id", 3},
         {"name", "LandEffect"},
         {"active", false},
         {"children", {{{"name", "Puff"}, {"components", {{{"type", "BurstEffect"}}}}}}}});
    // The head's centre is half a unit above a floor of top 0. The landing test expects the same
    // distance, y = -0.5 over a top of -1.
    all.push_back({{"name", "Line"},
                   {"position", {0, 0.5, 0}},
                   {"components",
                    {{{"type", "BoxCollider"}},
                     {{"type", "Rigidbody"}, {"isKinematic", true}},
                     {{"type", "MeshRenderer"}, {"material", "MiniHead"}},
                     {{"type", "LineController"},
                      {"mainObjects.Tail", 2},
                      {"mainObjects.Tail2", 1},
                      {"mainObjects.LandEffect", 3},
                      {"mainObjects.audioClip", "Fixtures/level_song"}}}}});
    // The running test's name goes into the file name, so tests running side by side do not
    // overwrite each other's track.
    const std::string file =
        std::string(VIREON_BINARY_DIR) + "/test-data/" + TestScratchName("mini-" + name) + ".json";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is fully written
    // before its path is handed out.
    std::ofstream(file) << json{{"objects", all}}.dump();
    return file;
  }
};

// A wide square of floor for turning as often as a test likes.
std::string Plaza() {
  // Both loops include their ends, giving 33 by 33 tiles. The two rows behind zero keep floor
  // around the starting point, and the rest leaves room for turns along x and z.
  MiniTrack t;
  for (int x = -2; x <= 30; ++x)
    for (int z = -2; z <= 30; ++z) t.Tile(float(x), 0, float(z));
  return t.Write("plaza");
}

}  // namespace

// --- song sync --------------------------------------------------------------------------------

struct DriftCase {
  float drift;  // line clock minus song position, seconds
  // True from a gap of exactly 0.1 s upwards, in either direction.
  bool corrected;
};

class SongDrift : public ::testing::TestWithParam<DriftCase> {};

// Moves the song away from the line's clock by the given drift, runs one frame and measures the
// gap again. The line's clock is the reference; the song is what gets moved.
TEST_P(SongDrift, SongFollowsTheLineFromATenthOfASecond) {
  LevelGame g("drift");
  ASSERT_TRUE(g.booted());
  ASSERT_TRUE(g.Run("frames 2\nstart\nwait 1"));
  auto* audio = vireon::AudioManager::Instance();
  // Drift is line minus song, so the song goes to line minus drift: at 5.0 s on the line and a
  // drift of 0.5 it is set to 4.5 s, half a second behind.
  audio->SetMusicTime(g.line().timeCount - GetParam().drift);
  ASSERT_TRUE(g.Run("frames 1"));
  // Both clocks have moved on by a frame here, so an uncorrected gap stays about as large as it
  // was set, while a corrected one closes to almost zero.
  const float left = g.line().timeCount - audio->GetMusicTime();
  if (GetParam().corrected)
    EXPECT_NEAR(left, 0.0f, 1e-4);
  else
    EXPECT_NEAR(left, GetParam().drift, 1e-3);
}

// The pairs at 0.09 and 0.1 lie on either side of the limit, once with the song behind and once
// ahead. Cases are named by index because a test name may not hold a minus sign or a decimal
// point.
INSTANTIATE_TEST_SUITE_P(Drift, SongDrift,
                         ::testing::Values(DriftCase{0.09f, false}, DriftCase{-0.09f, false},
                                           DriftCase{0.1f, true}, DriftCase{-0.1f, true},
                                           DriftCase{0.5f, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// --- turning ----------------------------------------------------------------------------------

TEST(LineTurning, OnePressTurnsOnceHoweverLongItIsHeld) {
  // The run starts and gets five frames before the listener is attached, so the count covers just
  // the presses below.
  LevelGame g("held", {.scene = Plaza()});
  ASSERT_TRUE(g.Run("frames 2\nstart\nframes 5"));
  int turns = 0;
  g.line().gameEvents.OnChangeDirection.push_back([&] { ++turns; });
  // Twenty frames pass with the button down. A turn taken from the held state instead of the press
  // itself would count up to 20 here.
  ASSERT_TRUE(g.Run("press\nframes 20"));
  EXPECT_EQ(turns, 1);
  EXPECT_TRUE(g.line().keydown);
  // Each change gets its own frame, so the release is seen before the second press and that press
  // counts as a new one.
  ASSERT_TRUE(g.Run("release\nframes 1\npress\nframes 1\nrelease\nframes 1"));
  EXPECT_EQ(turns, 2);
  EXPECT_FALSE(g.line().keydown);
}

struct TapCase {
  // A whole driver line such as "tap" or "key Space", run as it stands.
  const char* input;
  bool autoMode;
  // Zero or one: the heading check in the test tells a turn from no turn, and a second turn would
  // bring the heading back to its start.
  int turns;
};

class LineTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(LineTaps, TapsTurnUnlessAutoModeIsOn) {
  LevelGame g("taps", {.scene = Plaza()});
  ASSERT_TRUE(g.Run("frames 2\nstart\nframes 5"));
  // Set in both cases, so the result does not depend on which mode the game starts in.
  ASSERT_TRUE(g.Run(std::string("auto ") + (GetParam().autoMode ? "on" : "off")));
  int turns = 0;
  g.line().gameEvents.OnChangeDirection.push_back([&] { ++turns; });
  ASSERT_TRUE(g.Run(std::string(GetParam().input) + "\nframes 3"));
  EXPECT_EQ(turns, GetParam().turns);
  // Checks the effect as well as the event: one turn from heading 0 leads to 90 degrees about y,
  // and a refused tap leaves the heading alone.
  EXPECT_EQ(g.line().mainObjects.Forward, GetParam().turns ? glm::vec3(0, 90, 0) : glm::vec3(0));
}

// Space acts like a tap and B does not turn the line; auto mode silences both working inputs.
INSTANTIATE_TEST_SUITE_P(Taps, LineTaps,
                         ::testing::Values(TapCase{"tap", false, 1}, TapCase{"key Space", false, 1},
                                           TapCase{"tap", true, 0}, TapCase{"key Space", true, 0},
                                           TapCase{"key B", false, 0}),
                         [](const auto& info) {
                           // Test names may not contain spaces, so "key Space" becomes keySpace.
                           // The suffix keeps the manual and auto cases of the same input apart.
                           std::string n = info.param.input;
                           std::erase(n, ' ');
                           return n + (info.param.autoMode ? "_auto" : "_manual");
                         });

TEST(LineTurning, ATapInTheAirDoesNothing) {
  LevelGame g("air");
  ASSERT_TRUE(g.Run("frames 2\nstart\nwait 10.4"));  // ran past turn 1, off the floor
  // Ends the test here if the line is still on the floor, where the tap below would rightly turn
  // it.
  ASSERT_EQ(g.line().lineStatus, Status::Fly);
  int turns = 0;
  g.line().gameEvents.OnChangeDirection.push_back([&] { ++turns; });
  ASSERT_TRUE(g.Run("tap\nframes 3"));
  EXPECT_EQ(turns, 0);
  EXPECT_EQ(g.line().mainObjects.Forward, glm::vec3(0));
}

struct HeadingCase {
  glm::vec3 from, to;
};

class TwoHeadings : public ::testing::TestWithParam<HeadingCase> {};

// Sets the heading by hand and calls ChangeDirection before the run has started, which tests the
// choice of heading apart from taps, timing and floor.
TEST_P(TwoHeadings, ATurnGoesToTheOtherHeadingOrBackToTheFirst) {
  LevelGame g("headings", {.scene = Plaza()});
  ASSERT_TRUE(g.Run("frames 2"));
  LineController& line = g.line();
  line.mainObjects.Forward = GetParam().from;
  line.ChangeDirection();
  EXPECT_EQ(line.mainObjects.Forward, GetParam().to);
  // The object itself has to turn along with the stored heading. The angle is read back from the
  // transform, so it gets a tolerance while the stored vector is compared exactly.
  const glm::vec3 e = line.transform()->eulerAngles();
  EXPECT_NEAR(e.y, GetParam().to.y, 1e-3);
}

// Only 90 leads to 0. The headings 45 and 180 are neither of the two, and they go to 90 just as 0
// does, so a turn from an odd angle still ends on a known heading.
INSTANTIATE_TEST_SUITE_P(
    Headings, TwoHeadings,
    ::testing::Values(HeadingCase{{0, 0, 0}, {0, 90, 0}}, HeadingCase{{0, 90, 0}, {0, 0, 0}},
                      HeadingCase{{0, 45, 0}, {0, 90, 0}}, HeadingCase{{0, 180, 0}, {0, 90, 0}}),
    [](const auto& info) { return "from" + std::to_string(int(info.param.from.y)); });

TEST(LineTurning, TurnsOnLevelZeroRaiseTheTipUnderTheLine) {
  for (int level : {0, 2}) {
    LevelGame g("tips" + std::to_string(level));
    ASSERT_TRUE(g.Run("frames 2"));
    // Both rounds play the same fixture scene and differ just in this number, so it alone decides
    // whether the tip appears. It is set before the start and the turn that read it.
    g.gm().curLevelID = level;
    // The tap falls on the turn at 10 s, which is why "perfect" is expected to show and "fast" is
    // not. The extra half second lets the tip finish rising before its scale is read.
    ASSERT_TRUE(g.Run("start\nwait 10\ntap\nwait 0.5"));
    eng::GameObject* tips = g.Find("TipCubes/scene_tips");
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->activeSelf(), level == 0);
    // On level 2 the tip stays hidden, so its children and scale have nothing to show.
    if (level != 0) continue;
    EXPECT_TRUE(g.Find("TipCubes/scene_tips/perfect")->activeSelf());
    EXPECT_FALSE(g.Find("TipCubes/scene_tips/fast")->activeSelf());
    const glm::vec3 s = tips->transform().localScale();
    EXPECT_NEAR(s.x, 1.9305f, 1e-4);
    EXPECT_NEAR(s.y, 19.30499f, 1e-4);
  }
}

// --- tails and skins --------------------------------------------------------------------------

TEST(LineSkins, OnlyThePlainAndTheFourTexturedSkinsLayTails) {
  LevelGame g("skins");
  ASSERT_TRUE(g.Run("frames 2"));
  LineController& line = g.line();
  eng::Transform* tails = line.LineTails.get();
  ASSERT_NE(tails, nullptr);
  // A copy taken before any skin is changed, used at the end to check which texture the tail
  // received.
  const std::vector<std::string> textures = line.mainObjects.TailTexture;
  auto* head = line.GetComponent<eng::MeshRenderer>();
  for (int skin = 0; skin < int(vireon::GameConfig::Skins.size()); ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    // No frame runs between this call and the checks, so the new look has to be in place when the
    // call returns.
    vireon::PlayerLocalData::ModifUseSkin(skin);  // the line redresses on the skin event
    // Counted after the skin change, so tails touched by redressing are left out and the
    // difference is what CreateLineTail adds.
    const int before = tails->childCount();
    line.CreateLineTail();
    const bool tailed = skin == 0 || skin == 3 || skin == 8 || skin == 9 || skin == 11;
    EXPECT_EQ(tails->childCount() - before, tailed ? 1 : 0);
    // The plain skin draws the line's own mesh. The others switch it off and hang a model under
    // the line instead, which the checks below look for.
    EXPECT_EQ(head->enabled(), skin == 0);
    eng::GameObject* model = line.mainObjects.CurSkin.get();
    if (skin == 0) {
      EXPECT_EQ(model, nullptr);
      continue;
    }
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->transform().parent(), line.transform());
    EXPECT_EQ(model->name(), "skin_" + std::string(vireon::GameConfig::Skins[skin]));
    EXPECT_GE(model->GetComponentsInChildren<eng::MeshRenderer>(true).size(),
              4u);  // several primitives
  }
  // The textured skins' tails take their own texture on the shared tail material.
  vireon::PlayerLocalData::ModifUseSkin(9);
  auto* tail = line.mainObjects.Tail->GetComponent<eng::MeshRenderer>();
  // The textured skins are 3, 8, 9 and 11 in that order, so skin 9 is the third and takes index 2.
  EXPECT_EQ(tail->sharedMaterial()->mainTexture(), textures[2]);
  // The plain skin takes the level's colour.
  vireon::PlayerLocalData::ModifUseSkin(0);
  // Read after going from a textured skin back to the plain one, so it also shows that nothing of
  // the former look stays on the head.
  const eng::Color c = head->sharedMaterial()->color();
  EXPECT_NEAR(c.r, 0xFF / 255.0f, 1e-5);
  EXPECT_NEAR(c.g, 0xB0 / 255.0f, 1e-5);
  EXPECT_NEAR(c.b, 0x31 / 255.0f, 1e-5);
}

// --- crowns in the air, landing, falling away -----------------------------------------------

struct CrownCase {
  // Goes into both the scene file name and the test name, so it has to be unique and made of
  // letters and digits.
  const char* name;
  glm::vec3 position, size;
  int crowns;        // counted once the line is past it
  bool crownActive;  // the crown object afterwards
  bool modelDrawn;   // its child 0's renderer
  bool recorded;     // the record's crown slot for level 0
};

class CrownInTheAir : public ::testing::TestWithParam<CrownCase> {};

// A ledge: floor at height 0 up to z = 5, then 1 lower. The line leaves the ledge at 0.55 s
// and lands near z = 10.
TEST_P(CrownInTheAir, ACrownCountsWhenLeftOnTheGround) {
  const CrownCase& c = GetParam();
  MiniTrack t;
  // Ends at z = 5, and the lower floor starts at z = 6, so the line drops one unit without meeting
  // a gap or a wall.
  for (int z = 0; z <= 5; ++z) t.Tile(0, 0, float(z));
  for (int z = 6; z <= 40; ++z) t.Tile(0, -1, float(z));
  t.Crown("Crown", c.position, c.size);
  LevelGame g(std::string("crown-") + c.name, {.scene = t.Write(std::string("crown-") + c.name)});
  // Leaving the ledge around z = 5.5 at 0.55 s means about 10 units a second. Three seconds lead
  // to about z = 30, past all three crown positions and short of the last tile at 40.
  ASSERT_TRUE(g.Run("frames 2\nstart\nwait 3"));
  EXPECT_EQ(g.line().lineStatus, Status::Move);
  EXPECT_EQ(g.gm().crownCount, c.crowns);
  // In the landedInside case the crown is inactive by now, so this lookup and the one for its
  // Model have to reach inactive objects too.
  eng::GameObject* crown = g.Find("Crown");
  ASSERT_NE(crown, nullptr);
  EXPECT_EQ(crown->activeSelf(), c.crownActive);
  EXPECT_EQ(g.Find("Crown/Model")->GetComponent<eng::MeshRenderer>()->enabled(), c.modelDrawn);
  EXPECT_EQ(vireon::PlayerLocalData::Record().CloudSkinCollectCrown[0], c.recorded ? 1 : 0);
}

// The sizes place each crown on the path. landedInside spans z = 7 to 13 around the landing near
// 10; airOnly spans 6.8 to 7.0, crossed in about 0.02 s of the fall; ground spans 19.5 to 20.5,
// well after the landing.
INSTANTIATE_TEST_SUITE_P(
    Crowns, CrownInTheAir,
    ::testing::Values(
        // Entered falling, landed inside, left on the ground: counts, quietly.
        CrownCase{"landedInside", {0, -0.5f, 10}, {1, 3, 6}, 1, false, false, false},
        // Entered and left while falling: hidden only.
        CrownCase{"airOnly", {0, 0, 6.9f}, {1, 1, 0.2f}, 0, true, false, false},
        // On the ground: counted and recorded at once.
        CrownCase{"ground", {0, -0.5f, 20}, {1, 1, 1}, 1, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineFalling, LandingStartsANewTailAndALandingPuff) {
  MiniTrack t;
  for (int z = 0; z <= 5; ++z) t.Tile(0, 0, float(z));
  for (int z = 6; z <= 40; ++z) t.Tile(0, -1, float(z));
  LevelGame g("landing", {.scene = t.Write("landing")});
  // 0.7 s lies between leaving the ledge at 0.55 s and landing at about 1 s, so the line is caught
  // in the air.
  ASSERT_TRUE(g.Run("frames 2\nstart\nwait 0.7"));
  EXPECT_EQ(g.line().lineStatus, Status::Fly);
  EXPECT_EQ(g.line().LineBody.get(), nullptr);  // let go at the ledge
  ASSERT_TRUE(g.Run("wait 1"));
  EXPECT_EQ(g.line().lineStatus, Status::Move);
  // One tail was laid on the ledge and one was begun at the landing. The old one is not stretched
  // across the drop.
  EXPECT_EQ(g.line().LineTails->childCount(), 2);
  EXPECT_NEAR(g.line().transform()->position().y, -0.5f, 0.02f);
  eng::GameObject* puff = g.Find("LandEffect/Puff");  // the clone, found first among roots
  ASSERT_NE(puff, nullptr);
}

// The floor ends at z = 5 with nothing below it, so the line keeps falling until the height limit
// ends the run.
TEST(LineFalling, BelowMinusEightyTheRunIsWrittenOff) {
  MiniTrack t;
  for (int z = 0; z <= 5; ++z) t.Tile(0, 0, float(z));
  LevelGame g("abyss", {.scene = t.Write("abyss")});
  ASSERT_TRUE(g.Run("frames 2\nstart\nframes 10"));
  // Given values other than zero, so the zeros expected afterwards prove a reset and not an
  // untouched start.
  g.line().respawnCount = 2;
  g.line().respawnTime = 34.5f;
  ASSERT_TRUE(g.Run("wait 6"));
  LineController& line = g.line();
  EXPECT_LE(line.transform()->position().y, -80.0f);
  // Still exactly zero although frames went on after the limit was passed, so the clock has
  // stopped as well as been cleared.
  EXPECT_EQ(line.timeCount, 0.0f);
  EXPECT_EQ(line.respawnTime, 0.0f);
  EXPECT_EQ(line.respawnCount, 0);
  const glm::vec3 before = line.transform()->position();
  ASSERT_TRUE(g.Run("frames 10"));
  const glm::vec3 after = line.transform()->position();
  EXPECT_EQ(before.z, after.z);  // no longer advancing, only falling
  EXPECT_LT(after.y, before.y);
}

// --- the end of a run -------------------------------------------------------------------------

struct EndCase {
  const char* name;
  bool newPlayer;
  // Written straight into the session, which reaches the fourth death without playing three
  // revives first.
  int revivedBefore;
  // Chooses the script: past the checkpoint at 20.75 s, or into the wall just before it.
  bool pastCheckpoint;
  const char* panel;
};

class EndOfRun : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfRun, ReviveOnlyAfterACheckpointForAKnownPlayerThreeTimesARun) {
  const EndCase& c = GetParam();
  LevelGame g(std::string("end-") + c.name, {.newPlayer = c.newPlayer});
  ASSERT_TRUE(g.Run("frames 2\nstart"));
  g.gm().RevivedCount = c.revivedBefore;
  // The first script taps at 10 s and 20 s for the two turns and at 22.3 s to leave the floor,
  // then waits for the fall. The second leaves out the tap at 20 s, so the line hits the wall 0.3
  // s before the checkpoint.
  const std::string script = c.pastCheckpoint
                                 ? "wait 10\ntap\nwait 10\ntap\nwait 2.3\ntap\nwait 2.5"
                                 : "wait 10\ntap\nwait 12";  // runs into the wall at 20.45 s
  ASSERT_TRUE(g.Run(script));
  EXPECT_EQ(g.line().lineStatus, Status::Idle);
  std::vector<std::string> requested;
  for (vireon::UIType t : vireon::PanelRequests::requests())
    requested.emplace_back(vireon::UITypeName(t));
  EXPECT_EQ(requested, std::vector<std::string>{c.panel});
  const bool revive = std::string(c.panel) == "REVIVEPANEL";
  // An offered revive keeps the count, so 2 stays 2, and the revive itself has yet to be added.
  // Going to the result ends the run and clears it, so 3 becomes 0.
  EXPECT_EQ(g.gm().RevivedCount, revive ? c.revivedBefore : 0);
  // Holds for known and new players alike: one finished run is enough to end the new player state.
  EXPECT_FALSE(vireon::PlayerLocalData::Record().newPlayer);
  if (!c.pastCheckpoint) {
    // 107.5 is the checkpoint's z, where the line is put after a death beyond it. Without a
    // checkpoint it must not be moved there.
    EXPECT_NE(g.line().transform()->position().z, 107.5f);
  }
}

// Two used revives still allow a third, and three do not. The newPlayer case has passed the
// checkpoint with none used, so being new is what sends it to the result.
INSTANTIATE_TEST_SUITE_P(Ends, EndOfRun,
                         ::testing::Values(EndCase{"wallBeforeCheckpoint", false, 0, false,
                                                   "SUCCEDPANEL"},
                                           EndCase{"firstDeath", false, 0, true, "REVIVEPANEL"},
                                           EndCase{"thirdRevive", false, 2, true, "REVIVEPANEL"},
                                           EndCase{"fourthDeath", false, 3, true, "SUCCEDPANEL"},
                                           EndCase{"newPlayer", true, 0, true, "SUCCEDPANEL"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the session ------------------------------------------------------------------------------

namespace {
// A track piece that counts its resets.
class CountingPiece : public eng::Component, public vireon::TrackReset {
  ENG_COMPONENT(CountingPiece)
 public:
  int resets = 0;
  // The session's lists hold plain component handles. A piece needs the Component base to be
  // listed and the TrackReset base to be reset.
  void reset() override { ++resets; }
};
}  // namespace

TEST(GameSession, FiredTrackPiecesAreResetAndForgottenBeforeARevive) {
  LevelGame g("session-reset");
  ASSERT_TRUE(g.Run("frames 2"));
  auto* a = g.Find("Floor")->AddComponent<CountingPiece>();
  auto* b = g.Find("Pickups")->AddComponent<CountingPiece>();
  // One piece goes into each list, so a reset that skipped either list would show in that piece's
  // count.
  g.gm().TriggerScriptList = {eng::Handle<eng::Component>(a)};
  g.gm().ChangColorList = {eng::Handle<eng::Component>(b)};
  g.gm().gameStop();  // resets, keeps the lists
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(g.gm().TriggerScriptList.size(), 1u);
  g.gm().ResetAnim();  // resets and forgets
  EXPECT_EQ(a->resets, 2);
  EXPECT_EQ(b->resets, 2);
  EXPECT_TRUE(g.gm().TriggerScriptList.empty());
  EXPECT_TRUE(g.gm().ChangColorList.empty());
  // Filled again because ResetAnim has just emptied it; otherwise the check after the start would
  // pass without the start doing anything.
  g.gm().TriggerScriptList = {eng::Handle<eng::Component>(a)};
  ASSERT_TRUE(g.Run("start"));  // a new run starts with empty lists
  EXPECT_TRUE(g.gm().TriggerScriptList.empty());
}

TEST(GameSession, RespawnDropsOnlyUnsecuredDiamondsAndAnnouncesTheResume) {
  LevelGame g("session-respawn");
  ASSERT_TRUE(g.Run("frames 2"));
  // The three counts differ, so a value copied from the wrong counter would be noticed.
  g.gm().crownCount = 2;
  g.gm().diaCount = 3;
  g.gm().tempDiaCount = 4;
  g.line().respawnTime = 13.077f;
  int resumes = 0;
  // Starts as the opposite of what the event should carry, so false at the end must have come from
  // the listener.
  bool flag = true;
  vireon::EventManager<vireon::GameSceneEvent, bool>::AddListener(
      vireon::GameSceneEvent::GameResume, &g.line(), [&](eng::Component* sender, bool f) {
        // Adds one only if the session itself is the sender, so an event from elsewhere leaves the
        // count short.
        resumes += sender == &g.gm();
        flag = f;
      });
  // A follow camera knocked out of place goes back behind its rig.
  eng::GameObject* rig = g.app().world().CreateObject("CameraRig");
  eng::GameObject* eye = g.app().world().CreateObject("Eye", &rig->transform());
  auto* camera = rig->AddComponent<vireon::CameraController>();
  camera->MainCamera = eye->AddComponent<eng::Camera>();
  camera->DistanceFromObject = 7;
  eye->transform().SetLocalPosition(glm::vec3(1, 2, 3));
  // Nothing here assigns the camera to the session, so adding the component must have done it.
  // RespawnGame needs that link to put the camera back.
  ASSERT_EQ(g.gm().cameraController.get(), camera);
  g.gm().RespawnGame();
  EXPECT_EQ(g.gm().crownCount, 2);
  EXPECT_EQ(g.gm().diaCount, 3);
  EXPECT_EQ(g.gm().tempDiaCount, 0);
  // The run resumes 0.15 s after the stored moment: 13.077 + 0.15 = 13.227. The song is moved to
  // the same time, so line and music start together.
  EXPECT_NEAR(g.line().timeCount, 13.227f, 1e-4);
  EXPECT_NEAR(vireon::AudioManager::Instance()->GetMusicTime(), 13.227f, 1e-3);
  EXPECT_EQ(resumes, 1);
  EXPECT_FALSE(flag);
  // The distance of 7 is measured backwards along the rig's z axis, and the sideways and upward
  // offsets of 1 and 2 are gone.
  EXPECT_EQ(eye->transform().localPosition(), glm::vec3(0, 0, -7));
  // Unlike a respawn, a full reset also drops the secured diamonds and the stored resume time.
  g.gm().ResetGame();
  EXPECT_EQ(g.gm().diaCount, 0);
  EXPECT_EQ(g.line().timeCount, 0.0f);
  EXPECT_EQ(g.line().respawnTime, 0.0f);
}

// --- loading a level ----------------------------------------------------------------------------

TEST(LevelLoading, LevelByNameOpensItsPackageAndKeepsItForARestart) {
  LevelGame g("load");
  std::ifstream in(FixtureScenePath());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Level 0 is built in (served here by the fixture); "love story" is a real package in
  // SaveData/ holding the fixture as its scene.
  g.app().scenes().AddSceneSource("Minuet", [text] { return std::optional<std::string>(text); });
  std::filesystem::create_directories(vireon::GameConfig::saveDataURL());
  {
    // The package file is in lower case while the scene inside it is "Love Story", so loading has
    // to map one name to the other.
    const std::string file = vireon::GameConfig::saveDataURL() + "love story";
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // The final 0 leaves the buffer with the caller and libzip does not copy it, so text has to
    // stay alive and unchanged until zip_close has read it.
    zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
    ASSERT_GE(zip_file_add(z, "Scenes/Love Story.json", src, ZIP_FL_ENC_UTF_8), 0);
    // The archive is written to disk here, so the level can be loaded only after this call
    // succeeds.
    ASSERT_EQ(zip_close(z), 0);
  }

  // Cleared after the setup, so the messages looked for at the end come from the loads below.
  eng::log::ClearRecent();
  ASSERT_TRUE(g.Run("level \"Love Story\""));
  EXPECT_EQ(g.gm().curLevelID, 2);
  ASSERT_NE(g.gm().currentPackage, nullptr);
  EXPECT_EQ(g.gm().currentPackage->name, "love story");
  EXPECT_EQ(g.app().scenes().activeSceneName(), "Love Story");
  ASSERT_TRUE(g.gm().lineController);
  auto loaded = g.gm().currentPackage;
  ASSERT_TRUE(g.Run("level Love Story"));    // the same name without quotes
  EXPECT_EQ(g.gm().currentPackage, loaded);  // the same package stays in use
  ASSERT_TRUE(g.Run("level Minuet"));
  EXPECT_EQ(g.gm().currentPackage, nullptr);  // built in: no package
  // With the package closed its scene is no longer on offer, so a level cannot be opened from a
  // package that is not in use.
  EXPECT_FALSE(g.app().scenes().CanLoad("Love Story"));
  bool logged = false, unloaded = false;
  // The two messages may stand anywhere among the recent lines, so each is searched for on its own
  // and their order is not checked.
  for (const auto& l : eng::log::Recent()) {
    logged |= l.find("PreloadLoadingScene: Love Story , 0") != std::string::npos;
    unloaded |= l.find("package 'love story' closed") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(unloaded);
  // The session outlives the scenes; the new line replaced the old one.
  EXPECT_EQ(g.Session()["line"]["lineStatus"], "Idle");
}
