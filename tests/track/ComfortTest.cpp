// The comfort settings measured on the track: with "Reduce flashes" the screen's colour swings
// less per frame and less far, with "Reduce camera motion" the camera neither shakes nor whips
// round.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "TrackGame.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/core/ComfortSettings.h"
#include "game/level/track/CameraController.h"

using nlohmann::json;
using vireon::ComfortSettings;
using Status = vireon::LineController::LineStatus;

namespace {

json Rig() {
  json cc = {{"type", "CameraController"},
             {"Around", 8001},
             {"MainCamera", 8002},
             {"Rotate", {0, 0, 0}},
             {"DistanceFromObject", 10}};
  json rig = Obj("CameraRig", {0, 0, 0}, {cc});
  json cam = Obj("Main Camera", {0, 0, -10}, {{{"type", "Camera"}}});
  cam["id"] = 8002;
  cam["tag"] = "MainCamera";
  json around = Obj("Around", {0, 0, 0});
  around["id"] = 8001;
  rig["children"] = {cam, around};
  return rig;
}

float Luma(const eng::Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// What the screen does while a flash plays: the sky's brightness (the colour the screen fills
// with as the fog closes), its largest change between two frames, how far it rose, and how
// close the fog came.
struct Swing {
  float maxRate = 0;       ///< fastest change of the sky's luma between two frames, per second
  float rise = 0;          ///< highest luma above the luma before the flash
  float nearestEnd = 1e9;  ///< smallest fog end distance, world units
  eng::Color last{};       ///< the sky when it is over
};

Swing Flash(bool reduce, const json& lens) {
  json fog = Obj("SceneFog", {0, 0, 0},
                 {{{"type", "SceneFog"},
                   {"fogStartDistance", 20},
                   {"fogEndDistance", 80},
                   {"fogColor", {0.1, 0.1, 0.15, 1}}}});
  json c = {{"type", "ExposureLens"}};
  c.update(lens);
  TrackGame g(std::string("comfort-flash-") + (reduce ? "on" : "off"),
              {fog, Rig(), Obj("Flash", {0, 0, 80}, {c})});
  EXPECT_TRUE(g.booted());
  ComfortSettings::SetReduceFlashes(reduce);
  eng::Camera& sky = *g.gm().cameraController->MainCamera.get();
  sky.backgroundColor = {0.1f, 0.1f, 0.15f, 1};
  g.Frames(2);
  Swing s;
  const float before = Luma(sky.backgroundColor);
  float prev = before;
  g.Enter("Flash");
  const double end = eng::Time::time + 8;
  while (eng::Time::time < end) {
    g.Frames(1);
    const float l = Luma(sky.backgroundColor);
    s.maxRate = std::max(s.maxRate, std::fabs(l - prev) / eng::Time::deltaTime);
    s.rise = std::max(s.rise, l - before);
    s.nearestEnd = std::min(s.nearestEnd, eng::RenderSettings::Get().fogEndDistance);
    prev = l;
  }
  s.last = sky.backgroundColor;
  // The figures, in the test's XML report (--gtest_output=xml).
  const std::string tag = reduce ? "on" : "off";
  ::testing::Test::RecordProperty("lumaPerSecond_" + tag, std::to_string(s.maxRate));
  ::testing::Test::RecordProperty("lumaRise_" + tag, std::to_string(s.rise));
  ::testing::Test::RecordProperty("nearestFogEnd_" + tag, std::to_string(s.nearestEnd));
  ComfortSettings::SetReduceFlashes(false);
  return s;
}

struct FlashCase {
  const char* name;
  json lens;
  bool returns;  ///< the sky turns back to its colour afterwards
};

class ReduceFlashes : public ::testing::TestWithParam<FlashCase> {};

TEST_P(ReduceFlashes, TheSkySwingsLessPerFrameAndTheFogStaysOpen) {
  const Swing normal = Flash(false, GetParam().lens);
  const Swing calm = Flash(true, GetParam().lens);
  // The level's flash crosses its swing in a fifth of a second or less; the soft fade takes
  // two thirds of a second at its fastest.
  EXPECT_GT(normal.maxRate, 5 * normal.rise) << "the flash as the level has it jumps";
  EXPECT_LT(calm.maxRate, 1.5f * normal.rise) << "a soft fade";
  if (GetParam().returns) {
    EXPECT_LE(calm.rise, normal.rise * (ComfortSettings::kFlashPeak + 0.01f)) << "the peak capped";
    EXPECT_NEAR(normal.nearestEnd, 0, 1e-3) << "the fog closes: the screen is one colour";
    EXPECT_GE(calm.nearestEnd, 80 * (1 - ComfortSettings::kFlashClose) - 1e-3);
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(calm.last[i], normal.last[i], 1e-4) << "the same colour afterwards, channel " << i;
}

INSTANTIATE_TEST_SUITE_P(Lenses, ReduceFlashes,
                         ::testing::Values(FlashCase{"WhiteFlashThatTurnsBack",
                                                     {{"StartDuration", 0.2},
                                                      {"MidDuration", 0.3},
                                                      {"EndDuration", 0.3},
                                                      {"newColor", {1, 1, 1, 1}},
                                                      {"RecoverColot", true}},
                                                     true},
                                           FlashCase{"QuickChangeOfColour",
                                                     {{"StartDuration", 0},
                                                      {"EndDuration", 0.1},
                                                      {"newColor", {1, 0.32, 0.32, 1}}},
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The camera's path while a shake or an orbit plays, the line standing still: how far the
// camera strays from where it rests and how fast it moves at most.
struct Motion {
  float farthest = 0;  ///< world units from the resting camera
  float fastest = 0;   ///< world units per second
};

Motion Move(bool reduce, const json& lens) {
  TrackGame g(std::string("comfort-motion-") + (reduce ? "on" : "off"),
              {Rig(), Obj("Lens", {0, 0, 50}, {lens})}, {.lineSpeed = 0});
  EXPECT_TRUE(g.booted());
  ComfortSettings::SetReduceMotion(reduce);
  vireon::CameraController& rig = *g.gm().cameraController.get();
  eng::Transform& cam = *rig.MainCamera->transform();
  g.SetStatus(Status::Move);
  g.Seconds(15);  // the rig settles behind the line
  const glm::vec3 rest = cam.position();
  glm::vec3 prev = rest;
  Motion m;
  g.Enter("Lens");
  const double end = eng::Time::time + 20;
  while (eng::Time::time < end) {
    g.Frames(1);
    const glm::vec3 p = cam.position();
    m.farthest = std::max(m.farthest, glm::length(p - rest));
    m.fastest = std::max(m.fastest, glm::length(p - prev) / eng::Time::deltaTime);
    prev = p;
  }
  ComfortSettings::SetReduceMotion(false);
  const std::string tag = reduce ? "on" : "off";
  ::testing::Test::RecordProperty("farthest_" + tag, std::to_string(m.farthest));
  ::testing::Test::RecordProperty("fastest_" + tag, std::to_string(m.fastest));
  return m;
}

TEST(ReduceCameraMotion, NoShake) {
  const json shake = {{"type", "ShakeLens"}, {"strength", 0.45}};
  const Motion normal = Move(false, shake);
  const Motion calm = Move(true, shake);
  EXPECT_GT(normal.farthest, 0.1f);
  EXPECT_LT(calm.farthest, 1e-4f);
}

TEST(ReduceCameraMotion, AnOrbitBecomesAShortSlowPan) {
  const json orbit = {
      {"type", "BaseLens"}, {"IsSurround", true}, {"SurroundSpeed", 40}, {"SurroundAngle", 360}};
  const Motion normal = Move(false, orbit);
  const Motion calm = Move(true, orbit);
  // Round the line at ten units: the full orbit goes twenty across, the pan a few.
  EXPECT_GT(normal.farthest, 15);
  EXPECT_LT(calm.farthest, normal.farthest / 4);
  EXPECT_LT(calm.fastest, normal.fastest / 2);
}

}  // namespace
