// Fog and exposure lenses, and the depth variant of the fog shaders.
#include <gtest/gtest.h>

#include "TrackGame.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "game/level/track/CameraController.h"
#include "game/level/track/ExposureLens.h"
#include "game/level/track/FogConfig.h"
#include "game/level/track/FogLens.h"

using nlohmann::json;
using vireon::ExposureLens;
using vireon::FogLens;

namespace {

json Rig() {
  json rig =
      Obj("CameraRig", {0, 0, 0},
          {{{"type", "CameraController"}, {"MainCamera", 8002}, {"DistanceFromObject", 20}}});
  json cam = Obj("Main Camera", {0, 0, -20}, {{{"type", "Camera"}}});
  cam["id"] = 8002;
  cam["tag"] = "MainCamera";
  // json::array keeps this a list of one. A bare {cam} may be read as a copy of the camera object
  // itself, depending on the compiler.
  rig["children"] = json::array({cam});
  return rig;
}

// The caller's fields are merged over the type, so whatever a test leaves out keeps the
// component's own default.
json FogAt(const std::string& name, json fields) {
  json c = {{"type", "FogLens"}};
  c.update(fields);
  return Obj(name, {0, 0, 40}, {c});
}

json ExposureAt(const std::string& name, json fields) {
  json c = {{"type", "ExposureLens"}};
  c.update(fields);
  return Obj(name, {0, 0, 80}, {c});
}

// Returns the whole shared render settings, shader keywords included, not only the fog. Changes
// made here act on the same object that the lenses write to.
eng::RenderSettings& Fog() {
  return eng::RenderSettings::Get();
}
// The main camera's background colour serves as the sky in these tests. The rig must already be
// registered, as nothing here checks for null.
eng::Camera& Sky(TrackGame& g) {
  return *g.gm().cameraController->MainCamera.get();
}

// Scenes start with fog from 10 to 100; the lenses see that when they are first enabled.
TrackGameOptions SceneFog() {
  return {.beforeScene = [] {
    Fog().fogStartDistance = 10;
    Fog().fogEndDistance = 100;
    Fog().fogColor = {0.2f, 0.2f, 0.2f, 1};
  }};
}

// Colours tweened to a target land within float rounding of it.
void ExpectColor(const eng::Color& got, const eng::Color& want, const char* what = "") {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " channel " << i;
}

const eng::Color kRed{1, 0, 0, 1};
const eng::Color kBlue{0, 0, 1, 1};
// The same grey that the test scenes give the fog, so comparing with it asks whether the scene's
// own colour is back.
const eng::Color kGrey{0.2f, 0.2f, 0.2f, 1};

TEST(FogLens, GlidesTheDistancesAndStopsWritingOnTarget) {
  TrackGame g("fog-glide", {Rig(), FogAt("Fog", {{"newColor", {1, 0, 0, 1}}, {"Duration", 1}})},
              {.beforeScene = [] {
                // Starts far from the lens's targets. The scene does not set those, so the 50 and
                // 120 expected below are the component's defaults.
                Fog().fogStartDistance = 300;
                Fog().fogEndDistance = 600;
              }});
  ASSERT_TRUE(g.booted());
  g.Enter("Fog");
  // The colours change on entry, before any frame runs. Only the distances take time.
  EXPECT_EQ(Fog().fogColor, kRed);
  EXPECT_EQ(Sky(g).backgroundColor, kRed);
  g.Seconds(0.5);
  // Checked as a range, so the test does not depend on the easing curve.
  EXPECT_GT(Fog().fogStartDistance, 50);
  EXPECT_LT(Fog().fogStartDistance, 300);
  g.Seconds(0.6);
  EXPECT_EQ(Fog().fogStartDistance, 50);
  EXPECT_EQ(Fog().fogEndDistance, 120);
  EXPECT_FALSE(g.Get<FogLens>("Fog")->isStart);
  // An arbitrary value off the target: a lens that was still writing would put 50 back within
  // these three frames.
  Fog().fogStartDistance = 7;
  g.Frames(3);
  EXPECT_EQ(Fog().fogStartDistance, 7) << "no longer written";
  // A second entry glides again from wherever the fog is.
  g.Enter("Fog");
  g.Frames(2);
  EXPECT_GT(Fog().fogStartDistance, 7);
  EXPECT_LT(Fog().fogStartDistance, 50);
}

TEST(ExposureLens, ReopensToTheDistancesSeenWhenFirstEnabled) {
  // The level's own fog, as content sets it, first in the scene.
  json sceneFog = Obj("SceneFog", {0, 0, 0},
                      {{{"type", "SceneFog"},
                        {"fogStartDistance", 10},
                        {"fogEndDistance", 100},
                        {"fogColor", {0.2, 0.2, 0.2, 1}}}});
  TrackGame g("exposure",
              {sceneFog, Rig(), FogAt("Fog", {{"StartDis", 30}, {"EndDis", 60}}),
               ExposureAt("Flash", {{"newColor", {1, 0, 0, 1}},
                                    {"StartDuration", 1},
                                    {"MidDuration", 2},
                                    {"EndDuration", 1},
                                    {"AddEndDis", 5}})},
              {});
  ASSERT_TRUE(g.booted());
  auto* lens = g.Get<ExposureLens>("Flash");
  EXPECT_EQ(lens->camera.get(), &Sky(g));
  // These are taken when the lens is first enabled, so the SceneFog object has to come before it
  // in the scene. The end is the scene's 100 plus AddEndDis 5.
  EXPECT_EQ(lens->targetValue, 10);
  EXPECT_EQ(lens->targetValue2, 105);
  EXPECT_EQ(lens->targetValue3, kGrey);

  g.Enter("Fog");
  // Moves the fog to 30 and 60 before the flash. Otherwise returning to the scene's distances
  // could not be told apart from returning to those found on entry.
  g.Seconds(1.2);
  ASSERT_EQ(Fog().fogStartDistance, 30);

  g.Enter("Flash");
  EXPECT_EQ(Fog().fogColor, kRed);
  // StartDuration is over, so both distances have closed to zero and the reopening has only just
  // begun, which the tolerance allows for.
  g.Seconds(1.05);
  EXPECT_NEAR(Fog().fogStartDistance, 0, 1e-4) << "closed in";
  EXPECT_NEAR(Fog().fogEndDistance, 0, 1e-4);
  EXPECT_EQ(Fog().fogColor, kRed) << "the sky's colour";
  // Closing takes 1 s and reopening takes MidDuration, 2 s, so the lens is done at 3.05 s.
  // EndDuration adds nothing here because it times the return of the colour, which is switched
  // off.
  g.Seconds(2.0);
  EXPECT_EQ(Fog().fogStartDistance, 10) << "the distances of the scene start, not the fog lens's";
  EXPECT_EQ(Fog().fogEndDistance, 105);
  EXPECT_FALSE(lens->IsExposure);
  EXPECT_EQ(Sky(g).backgroundColor, kRed) << "RecoverColot off keeps the flash colour";
  EXPECT_EQ(Fog().fogColor, kRed);
}

TEST(ExposureLens, RecoverColotTurnsTheSkyBack) {
  TrackGame g(
      "exposure-recover",
      {Rig(), ExposureAt("Flash",
                         {{"newColor", {1, 0, 0, 1}}, {"RecoverColot", true}, {"MidDuration", 1}})},
      SceneFog());
  ASSERT_TRUE(g.booted());
  auto* lens = g.Get<ExposureLens>("Flash");
  g.Enter("Flash");
  // The three terms are the closing, the reopening and half of the colour's return. The last 0.6 s
  // carries the test past the end at 3 s.
  g.Seconds(1.0 + 1.0 + 0.5);
  EXPECT_TRUE(lens->IsExposure) << "the sky is still turning back";
  g.Seconds(0.6);
  EXPECT_FALSE(lens->IsExposure);
  ExpectColor(Sky(g).backgroundColor, kGrey);
  ExpectColor(Fog().fogColor, kGrey, "fog and sky change together");
  // With no AddEndDis in the scene, the end distance returns to exactly what it was.
  EXPECT_EQ(Fog().fogEndDistance, 100);
}

TEST(ExposureLens, ColourOnlyVariantTweensTheSkyThenSetsTheFog) {
  TrackGame g(
      "exposure-colour",
      {Rig(),
       ExposureAt("Tint", {{"StartDuration", 0}, {"EndDuration", 1}, {"newColor", {0, 0, 1, 1}}})},
      SceneFog());
  ASSERT_TRUE(g.booted());
  auto* lens = g.Get<ExposureLens>("Tint");
  // Moves the start distance away from the scene's 10, so that finding 10 later shows the lens
  // wrote it.
  Fog().fogStartDistance = 44;
  g.Enter("Tint");
  g.Seconds(0.5);
  EXPECT_TRUE(lens->IsExposure);
  EXPECT_EQ(Fog().fogStartDistance, 10) << "held at the distances taken when first enabled";
  EXPECT_EQ(Fog().fogEndDistance, 100);
  EXPECT_NEAR(Fog().fogColor.b, Sky(g).backgroundColor.b, 0.05f) << "the fog follows the sky";
  // Blue goes from the grey's 0.2 to 1. A value strictly between shows a tween under way, neither
  // unstarted nor already finished.
  EXPECT_GT(Sky(g).backgroundColor.b, 0.3f);
  EXPECT_LT(Sky(g).backgroundColor.b, 1.0f);
  g.Seconds(0.6);
  EXPECT_FALSE(lens->IsExposure);
  ExpectColor(Sky(g).backgroundColor, kBlue);
  // Compared exactly, unlike the sky: at the end the fog is given the target colour itself, while
  // the sky's colour is the result of a tween.
  EXPECT_EQ(Fog().fogColor, kBlue);
}

struct IgnoreCase {
  const char* lens;
};

std::ostream& operator<<(std::ostream& o, const IgnoreCase& c) {
  return o << c.lens;
}

class DemonstrationLine : public ::testing::TestWithParam<IgnoreCase> {};

TEST_P(DemonstrationLine, PassesThroughAFogLensUnseen) {
  // Compared as std::string because == on two const char pointers would compare addresses, not
  // text.
  json lens = std::string(GetParam().lens) == "FogLens"
                  ? FogAt("Lens", {{"newColor", {1, 0, 0, 1}}})
                  : ExposureAt("Lens", {{"newColor", {1, 0, 0, 1}}});
  TrackGame g(std::string("ignore-") + GetParam().lens,
              {Rig(), lens, Obj("Line2", {5, 0.5, 0}, {{{"type", "LineAnimation"}}})});
  ASSERT_TRUE(g.booted());
  // Snapshots are taken after the boot and before the entry, so the test needs no particular fog
  // values, only that they stay the same.
  const eng::Color fog = Fog().fogColor, sky = Sky(g).backgroundColor;
  const float start = Fog().fogStartDistance, end = Fog().fogEndDistance;
  // The second argument makes Line2 the object that enters, in place of the player's line. The 1.5
  // s that follow give a wrongly started glide time to show.
  g.Enter("Lens", *g.Find("Line2"));
  g.Seconds(1.5);
  EXPECT_EQ(Fog().fogColor, fog);
  EXPECT_EQ(Sky(g).backgroundColor, sky);
  EXPECT_EQ(Fog().fogStartDistance, start);
  EXPECT_EQ(Fog().fogEndDistance, end);
}

// The generator names each case after its lens. Test names must be unique and made of letters and
// digits, which both lens names are.
INSTANTIATE_TEST_SUITE_P(Lenses, DemonstrationLine,
                         ::testing::Values(IgnoreCase{"FogLens"}, IgnoreCase{"ExposureLens"}),
                         [](const auto& info) { return std::string(info.param.lens); });

// "on" is the keyword expected to be enabled and "off" the one expected to be disabled, so "on"
// holds DEPTH_OFF for a device without depth textures. depthMode is the main camera's expected
// mode.
struct DepthCase {
  bool deviceHasDepth;
  const char* on;
  const char* off;
  int depthMode;
};

std::ostream& operator<<(std::ostream& o, const DepthCase& c) {
  return o << (c.deviceHasDepth ? "depth textures" : "no depth textures");
}

class FogDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(FogDepth, PicksTheVariantTheDeviceCanDraw) {
  const bool depth = GetParam().deviceHasDepth;
  json cam = Obj("Main Camera", {0, 0, 0},
                 {{{"type", "Camera"}, {"depthTextureMode", eng::kDepthNormals}}});
  cam["tag"] = "MainCamera";
  json fixer =
      Obj("Second Camera", {0, 0, 0}, {{{"type", "Camera"}}, {{"type", "FixMobileDepth"}}});
  TrackGame g(std::string("depth-") + (GetParam().deviceHasDepth ? "on" : "off"), {cam, fixer});
  ASSERT_TRUE(g.booted());
  // The device as the app's renderer reports it, then a FogConfig coming alive.
  eng::RenderSystem::Current()->renderer().SetSupportsDepthTexture(depth);
  g.app().world().CreateObject("FogConfig")->AddComponent<vireon::FogConfig>();
  // Both keywords are checked because enabling one is not enough: the other must be off too, even
  // if something enabled it earlier in the shared settings.
  EXPECT_TRUE(Fog().IsKeywordEnabled(GetParam().on));
  EXPECT_FALSE(Fog().IsKeywordEnabled(GetParam().off));
  EXPECT_EQ(g.Get<eng::Camera>("Main Camera")->depthTextureMode, GetParam().depthMode);
  EXPECT_EQ(g.Get<eng::Camera>("Second Camera")->depthTextureMode, eng::kDepthTexture)
      << "FixMobileDepth adds depth whatever the device";
}

// The main camera starts with depth normals from the scene. A capable device adds the depth
// texture bit to that; otherwise the mode stays as it was.
INSTANTIATE_TEST_SUITE_P(Devices, FogDepth,
                         ::testing::Values(DepthCase{true, "DEPTH_ON", "DEPTH_OFF",
                                                     eng::kDepthNormals | eng::kDepthTexture},
                                           DepthCase{false, "DEPTH_OFF", "DEPTH_ON",
                                                     eng::kDepthNormals}));

}  // namespace
