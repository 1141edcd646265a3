// A level run through the real executable: the follow camera trails the line and a lens on the
// track reshapes it, as the session and camera dumps show.
#include <fstream>

#include <glm/glm.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../level/FixtureSong.h"
#include "DriverRun.h"

using nlohmann::json;

namespace {

// The fixture level with a working rig in place of its still camera, and one lens at z = 20.
std::string SceneWithRig() {
  std::ifstream in(FixtureScenePath());
  json scene = json::parse(in);
  json objects = json::array();
  // The fixture's own rig is left out, so the one added below is the only CameraRig in the scene.
  for (auto& o : scene["objects"])
    if (o["name"] != "CameraRig") objects.push_back(o);
  // Around and MainCamera hold the ids of the two children further down.
  objects.push_back({{"name", "CameraRig"},
                     {"components",
                      {{{"type", "CameraController"},
                        {"Around", 9102},
                        {"MainCamera", 9101},
                        {"AddPosition", {0, 6, -6}},
                        {"Rotate", {45, 0, 0}},
                        {"DistanceFromObject", 10},
                        {"FollowSpeed", 3}}}},
                     {"children",
                      {{{"id", 9101},
                        {"name", "Camera"},
                        {"tag", "MainCamera"},
                        {"position", {0, 0, -10}},
                        {"components", {{{"type", "Camera"}}}}},
                       {{"id", 9102}, {"name", "Around"}}}}});
  objects.push_back({{"name", "Lens"},
                     {"position", {0, 0.5, 20}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3, 3, 0.5}}},
                       {{"type", "BaseLens"},
                        {"AddPosition", {0, 9, -9}},
                        {"Rotate", {40, 0, 0}},
                        {"FollowSpeed", 3},
                        {"NewDistance", 14},
                        {"NeedTime", 1}}}}});
  scene["objects"] = objects;
  const std::string file = std::string(VIREON_BINARY_DIR) + "/test-data/track-driver-scene.json";
  // The unnamed stream closes at the end of this statement, so the file is complete before another
  // process opens it. A stream creates no folders, so test-data must already exist.
  std::ofstream(file) << scene.dump();
  return file;
}

glm::vec3 V(const json& a) {
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

}  // namespace

TEST(TrackDriver, SessionDumpShowsTheCameraFollowingTheLine) {
  EnsureFixtureSong();
  const std::string dir = FreshDataDir("track-driver");
  const std::string seed = dir + "/../track-driver.seed.json";
  // The stored preference is a string that itself holds JSON, hence the inner dump inside the
  // outer one.
  std::ofstream(seed) << json{{"Vireon2_0530", json{{"newPlayer", false}}.dump()}}.dump();
  // The dumps come at 1.5 s, at 4.5 s for both session and camera, and at 7.5 s after the start.
  const std::string script =
      "seed 11\nframes 2\nstart\nwait 1.5\ndump session\nwait 3\ndump session\ndump camera\n"
      "wait 3\ndump session\nquit\n";
  DriverRun run =
      RunDriver(script, dir, "--scene '" + SceneWithRig() + "' --seed-prefs '" + seed + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<json> dumps;
  // Lines that start with a brace are taken as dumps; other output is skipped.
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') dumps.push_back(json::parse(l));
  ASSERT_EQ(dumps.size(), 4u) << run.errors;

  // Lower than any z in the run, so the first comparison passes.
  float lastZ = -1e9f;
  // Index 2 is the camera dump, which has another layout and is read separately below.
  for (int i : {0, 1, 3}) {
    const json& s = dumps[i];
    ASSERT_TRUE(s["camera"].is_object()) << s.dump();
    const glm::vec3 line = V(s["line"]["position"]);
    const glm::vec3 cam = V(s["camera"]["position"]);
    EXPECT_GT(cam.z, lastZ) << "the camera moves on with the line";
    lastZ = cam.z;
    EXPECT_LT(cam.z, line.z) << "behind the line";
    EXPECT_GT(cam.y, line.y + 3) << "above it";
    EXPECT_LT(glm::length(cam - line), 40.0f) << "near it";
  }
  // Past the lens at z = 20 (2 s): its angles, offset and distance have taken over.
  const json& rig = dumps[2];
  EXPECT_NEAR(rig["Rotate"][0].get<float>(), 40, 1e-3);
  EXPECT_NEAR(rig["DistanceFromObject"].get<float>(), 14, 1e-3);
  EXPECT_NEAR(rig["AddPosition"][1].get<float>(), 9, 1e-3);
  // The camera sits behind its pivot on local z, so distance 14 reads as -14, up from the -10 it
  // began with. The lens needs 1 s from about 2 s on, and this dump is taken at 4.5 s.
  EXPECT_NEAR(rig["camera"]["localPosition"][2].get<float>(), -14, 0.5);
}

// The bad argument must make the whole run fail, even though a valid quit follows it.
TEST(TrackDriver, SeedNeedsAWholeNumber) {
  const std::string dir = FreshDataDir("track-driver-seed");
  DriverRun run = RunDriver("seed soon\nquit\n", dir);
  EXPECT_NE(run.exitCode, 0);
}
