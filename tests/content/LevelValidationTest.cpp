// Every level played headless in auto mode through the real executable, as a player would get
// it: level 0 from the build, levels 1 to 5 from their packages copied into the data folder's
// SaveData/ (where a download puts them). Checks the goal, the pickups, the checkpoint times
// and a death and revive from each checkpoint.
#include <gtest/gtest.h>
#include <zip.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "DriverRun.h"
#include "LevelPackages.h"
#include "engine/io/ZipPackage.h"
#include "game/core/GameConfig.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct LevelCase {
  int id;
  std::string name;
  int diamonds = 0;
  int crowns = 0;
};

// Counts the pickups and finds the goal time from the generated scene itself.
LevelCase Describe(int id) {
  LevelCase c;
  c.id = id;
  c.name = std::string(vireon::GameConfig::LevelNames[id]);
  std::ifstream in(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (c.name + ".json"));
  if (!in) return c;
  const json scene = json::parse(in, nullptr, false);
  std::function<void(const json&)> walk = [&](const json& objects) {
    for (const auto& o : objects) {
      const std::string n = o.value("name", "");
      if (n.find("Diamond") != std::string::npos) ++c.diamonds;
      if (n.find("Crown") != std::string::npos && n.find("Holder") == std::string::npos) ++c.crowns;
      if (o.contains("children")) walk(o["children"]);
    }
  };
  if (scene.is_object()) walk(scene["objects"]);
  return c;
}

// The level as the game loads it, in a fresh data folder (a known player: revives are offered).
struct Session {
  std::string dataDir;
  std::string flags;
};

Session Prepare(const LevelCase& c, const std::string& tag) {
  Session s;
  s.dataDir = FreshDataDir("content-" + eng::Ascii::Lower(c.name) + "-" + tag);
  if (c.id > 0) {
    InstallPackage(s.dataDir, c.name);
  }
  const std::string seed = s.dataDir + ".seed.json";
  // Lives to pay the revives with, through the revive panel.
  std::ofstream(seed)
      << json{{"Vireon2_0530", json{{"newPlayer", false}, {"Heart", 10}}.dump()}}.dump();
  s.flags = "--seed-prefs '" + seed + "'";
  return s;
}

std::vector<json> Dumps(const DriverRun& run) {
  std::vector<json> out;
  for (const auto& l : run.lines)
    if (!l.empty() && l[0] == '{') out.push_back(json::parse(l));
  return out;
}

double CheckpointSeconds(int level, int n) {
  return vireon::GameConfig::Respawns[level * 3 + n] / 1000.0;
}

class LevelValidation : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    c_ = Describe(GetParam());
    if (c_.crowns == 0) GTEST_SKIP() << "level scenes not generated (target levels)";
    if (c_.id > 0 && !fs::exists(PackageOf(c_.name)))
      GTEST_SKIP() << "packages not built (target packages)";
  }
  LevelCase c_;
};

TEST_P(LevelValidation, AutoRunReachesTheGoalPassingEachCheckpointOnTime) {
  EXPECT_EQ(c_.crowns, 3);
  EXPECT_EQ(c_.diamonds, c_.id == 0 ? 3 : 5);
  Session s = Prepare(c_, "run");
  // Frames are counted from the start: after k frames the line's clock reads k / 60 s, and a
  // checkpoint passed at its time T is counted in frame round(T * 60) + 1.
  std::ostringstream script;
  script << "level \"" << c_.name << "\"\nauto on\nstart\n";
  long frame = 0;
  for (int n = 0; n < 3; ++n) {
    const long at = std::lround(CheckpointSeconds(c_.id, n) / kDt);
    script << "frames " << (at - 1 - frame) << "\ndump session\nframes 2\ndump session\n";
    frame = at + 1;
  }
  script << "wait 150\ndump session\nquit\n";
  DriverRun run = RunDriver(script.str(), s.dataDir, s.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 7u) << run.errors;
  for (int n = 0; n < 3; ++n) {
    const json& before = d[2 * n]["line"];
    const json& after = d[2 * n + 1]["line"];
    EXPECT_EQ(before["respawnCount"], n)
        << "checkpoint " << n << " passed early, clock " << before["timeCount"];
    EXPECT_EQ(after["respawnCount"], n + 1)
        << "checkpoint " << n << " not passed by clock " << after["timeCount"];
    EXPECT_EQ(after["lineStatus"], "Move");
  }
  const json& end = d.back();
  EXPECT_FLOAT_EQ(end["gamePercent"].get<float>(), 1.0f);
  EXPECT_EQ(end["crownCount"], 3);
  EXPECT_EQ(end["diaCount"], c_.diamonds);
  EXPECT_EQ(end["line"]["active"], false);  // the head goes at the goal
  EXPECT_EQ(end["line"]["respawnCount"], 3);
  if (c_.id > 0) {
    EXPECT_EQ(end["currentPackage"], eng::Ascii::Lower(c_.name));
  }
}

// A slow machine's frames: the auto run's turns land where they do at 60 fps, so it still reaches
// the goal with a coarse step that divides none of the turn delays.
TEST_P(LevelValidation, AutoRunReachesTheGoalAtFourteenFramesASecond) {
  Session s = Prepare(c_, "coarse");
  std::ostringstream script;
  script << "level \"" << c_.name << "\"\nauto on\nstart\nwait 150\ndump session\nquit\n";
  DriverRun run = RunDriver(script.str(), s.dataDir, s.flags + " --dt 0.07");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 1u) << run.errors;
  EXPECT_FLOAT_EQ(d[0]["gamePercent"].get<float>(), 1.0f);
  EXPECT_EQ(d[0]["line"]["respawnCount"], 3);
}

TEST_P(LevelValidation, DeathAndReviveFromEachCheckpointResumeWithTheSong) {
  Session s = Prepare(c_, "revive");
  // Run past checkpoint n, switch auto-play off so the next turn is missed, die, revive and
  // play on in auto mode; three times, then to the goal.
  std::ostringstream script;
  script << "level \"" << c_.name << "\"\nauto on\nstart\n";
  double clock = 0;
  for (int n = 0; n < 3; ++n) {
    const double past = CheckpointSeconds(c_.id, n) + 0.3;
    script << "wait " << (past - clock) << "\nauto off\nwait 4\ndump session\n"
           << "revive\ndump session\nauto on\nstart\nframes 10\ndump song\ndump session\n";
    clock = CheckpointSeconds(c_.id, n) + 0.15 + 10 * kDt;
  }
  script << "wait 150\ndump session\nquit\n";
  DriverRun run = RunDriver(script.str(), s.dataDir, s.flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto d = Dumps(run);
  ASSERT_EQ(d.size(), 13u) << run.errors;
  for (int n = 0; n < 3; ++n) {
    const json& dead = d[4 * n];
    const json& revived = d[4 * n + 1];
    const json& song = d[4 * n + 2];
    const json& moving = d[4 * n + 3];
    EXPECT_EQ(dead["line"]["lineStatus"], "Idle") << "checkpoint " << n;
    EXPECT_LT(dead["gamePercent"].get<float>(), 1.0f);
    EXPECT_EQ(dead["line"]["respawnCount"], n + 1) << "died before or after checkpoint " << n;
    const auto showing = dead["panels"]["showing"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(showing.begin(), showing.end(), "REVIVEPANEL"), showing.end())
        << "no revive offered after checkpoint " << n;
    // Back at the checkpoint, waiting, with the clock at its time + 0.15 s.
    EXPECT_NEAR(revived["line"]["timeCount"].get<double>(), CheckpointSeconds(c_.id, n) + 0.15,
                1e-3);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(revived["line"]["position"][k].get<double>(),
                  revived["line"]["respawnPos"][k].get<double>(), 1e-3);
    // Running again with the song within 0.1 s of the line's clock.
    EXPECT_EQ(moving["line"]["lineStatus"], "Move");
    EXPECT_TRUE(song["playing"].get<bool>());
    EXPECT_LT(std::abs(song["time"].get<double>() - moving["line"]["timeCount"].get<double>()), 0.1)
        << "song " << song["time"] << " line " << moving["line"]["timeCount"];
  }
  const json& end = d.back();
  EXPECT_FLOAT_EQ(end["gamePercent"].get<float>(), 1.0f);
  EXPECT_EQ(end["line"]["active"], false);
  EXPECT_EQ(end["crownCount"], 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelValidation, ::testing::Range(0, 6), [](const auto& info) {
  std::string n(vireon::GameConfig::AuditionNames[info.param]);
  return n;
});

// A package that is not a zip, or that lacks its scene, fails to load with a clear line and
// no crash; the level command reports the failure.
TEST(LevelPackages, BrokenDownloadsFailToLoadWithOneLine) {
  if (!fs::exists(PackageDir() / "spring")) GTEST_SKIP() << "packages not built";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"not a zip", [](const fs::path& p) { std::ofstream(p) << "this is no zip"; },
       "is not a valid zip"},
      {"another level's package",
       [](const fs::path& p) { fs::copy_file(PackageDir() / "city", p); },
       "holds no scene named 'spring'"},
  };
  for (const auto& c : cases) {
    const std::string dir =
        FreshDataDir(std::string("content-broken-") + (c.what[0] == 'n' ? "a" : "b"));
    fs::create_directories(fs::path(dir) / "SaveData");
    c.make(fs::path(dir) / "SaveData" / "spring");
    DriverRun run = RunDriver("level Spring\nquit\n", dir);
    EXPECT_NE(run.exitCode, 0) << c.what;
    EXPECT_NE(run.errors.find(c.line), std::string::npos) << c.what << ": " << run.errors;
  }
}

// Writes `pictures` into a copy of Spring's package and points its scene's tiles at the
// first of them (a path of its own, so the build's content folder cannot stand in for it).
void InstallCraftedSpring(const fs::path& file, const std::string& picture) {
  fs::create_directories(file.parent_path());
  fs::copy_file(PackageDir() / "spring", file);
  int err = 0;
  zip_t* z = zip_open(file.c_str(), 0, &err);
  ASSERT_NE(z, nullptr);
  const zip_int64_t at = zip_name_locate(z, "Scenes/Spring.json", 0);
  ASSERT_GE(at, 0);
  zip_stat_t st;
  ASSERT_EQ(zip_stat_index(z, zip_uint64_t(at), 0, &st), 0);
  std::string scene(st.size, '\0');
  zip_file_t* f = zip_fopen_index(z, zip_uint64_t(at), 0);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zip_fread(f, scene.data(), st.size), zip_int64_t(st.size));
  zip_fclose(f);
  const std::string from = "Textures/Spring/tile", to = "Textures/Crafted/tile";
  size_t swapped = 0;
  for (size_t p = scene.find(from); p != std::string::npos; p = scene.find(from, p + to.size())) {
    scene.replace(p, from.size(), to);
    ++swapped;
  }
  ASSERT_GT(swapped, 0u);
  zip_source_t* s = zip_source_buffer(z, scene.data(), scene.size(), 0);
  ASSERT_EQ(zip_file_replace(z, zip_uint64_t(at), s, 0), 0);
  zip_source_t* pic = zip_source_buffer(z, picture.data(), picture.size(), 0);
  ASSERT_GE(zip_file_add(z, "Textures/Crafted/tile.png", pic, 0), 0);
  ASSERT_EQ(zip_close(z), 0);  // the buffers are read here
}

// A downloaded package's picture is checked before it is decoded: one claiming a huge
// picture is refused with one line and the level plays with plain tiles.
TEST(LevelPackages, CraftedPicturesAreRefusedAndTheLevelStillLoads) {
  if (!fs::exists(PackageDir() / "spring")) GTEST_SKIP() << "packages not built";
  using namespace std::string_literals;
  const std::string pngHuge =  // IHDR of 30000x30000 RGBA, nothing after it
      "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30\x08\x06\0\0\0\x66\x27\xf8\xba"s;
  const std::string gifFrame = "\x2c\0\0\0\0\0\x10\0\x10\0\x02\x01\x00\x00"s;
  const std::string gifTwoScreens = "GIF89a\0\x10\0\x10\0\0\0"s + gifFrame + gifFrame + "\x3b";
  const std::string gifOutside =  // a 1x1 screen with a 2x1 image
      "GIF89a\x01\0\x01\0\0\0\0\x2c\0\0\0\0\x02\0\x01\0\0\x02\x01\x00\x00\x3b"s;
  std::ifstream in(
      fs::path(VIREON_SOURCE_DIR) / "tests/fuzz/corpus/picture/gif-hidden-image-block.gif",
      std::ios::binary);
  const std::string gifHidden((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(gifHidden.empty());
  struct Case {
    const char* what;
    std::string picture;
    const char* line;  ///< the refusal's reason; empty: the picture loads
  };
  const std::vector<Case> cases = {
      {"png-huge", pngHuge, "png of 30000x30000 is over 4096x4096"},
      {"gif-128mib", gifTwoScreens, "gif of 2 frame(s) would take 128 MiB decoded"},
      {"gif-outside", gifOutside, "gif with an image block outside its screen"},
      {"gif-hidden-block", gifHidden, ""},  // giflib reads it by its blocks: a 1x1 picture
  };
  for (const auto& c : cases) {
    const std::string dir = FreshDataDir(std::string("content-crafted-") + c.what);
    InstallCraftedSpring(fs::path(dir) / "SaveData" / "spring", c.picture);
    DriverRun run = RunDriver("level Spring\ndump render\nframes 60\ndump scene\nquit\n", dir);
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.errors;
    size_t told = 0, at = 0;
    while ((at = run.errors.find("texture Textures/Crafted/tile", at)) != std::string::npos) {
      ++told;
      ++at;
    }
    EXPECT_EQ(told, *c.line ? 1u : 0u) << c.what << ": " << run.errors;
    if (*c.line) EXPECT_NE(run.errors.find(c.line), std::string::npos) << c.what;
    const std::vector<json> d = Dumps(run);
    ASSERT_EQ(d.size(), 2u) << c.what;
    EXPECT_GT(d[0]["drawCalls"].get<int>(), 0) << c.what;
    EXPECT_EQ(d[1]["active"], "Spring") << c.what;
  }
}

}  // namespace

namespace {

struct Found {
  std::set<std::string> triggerNames, components, tags, names;
  bool orbit = false, animatedOther = false, trainState = false, fogOn = false;
  int cameraRigs = 0;
};

void Collect(const json& objects, Found& f, bool levelOne) {
  static const std::set<std::string> kKinds = {
      "_zero2",      "_zero",     "cubeGroup",     "cubeGroup2", "flowerGroup",
      "scaleGroup",  "DropGroup", "pillarTrigger", "whau",       "FloorRotate",
      "DropTrigger", "decline",   "scaleNode",     "bridge",     "hillside"};
  for (const auto& o : objects) {
    const std::string name = o.value("name", "");
    f.names.insert(name);
    if (o.contains("tag")) f.tags.insert(o["tag"].get<std::string>());
    bool trigger = false, animator = false;
    for (const auto& c : o["components"]) {
      const std::string type = c["type"];
      f.components.insert(type);
      if (type == "TriggerScript") trigger = true;
      if (type == "Animator") {
        animator = true;
        if (levelOne && name == "train1" &&
            c.value("controller", "").find("\"name\":\"train1\"") != std::string::npos)
          f.trainState = true;
      }
      if (type == "BaseLens" && c.value("IsSurround", false)) f.orbit = true;
      if (type == "CameraController" && c.contains("Around") && c.contains("MainCamera"))
        ++f.cameraRigs;
      if (type == "SceneRenderSettings" && c.value("fog", false)) f.fogOn = true;
    }
    if (trigger) {
      f.triggerNames.insert(name);
      const bool known = kKinds.count(name) || name.find("taper") != std::string::npos ||
                         name.find("part") != std::string::npos;
      if (!known && animator) f.animatedOther = true;
    }
    if (o.contains("children")) Collect(o["children"], f, levelOne);
  }
}

}  // namespace

// Across the six levels every track animation kind, every prop and every lens kind appears;
// each level has its rig, fog, goal and end trigger; level 0 its guide and tips, level 1 its
// train.
TEST(LevelContent, EveryKindOfTrackPieceAppears) {
  Found all;
  for (int id = 0; id < 6; ++id) {
    const std::string name(vireon::GameConfig::LevelNames[id]);
    std::ifstream in(fs::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (name + ".json"));
    if (!in) GTEST_SKIP() << "level scenes not generated";
    Found one;
    Collect(json::parse(in)["objects"], one, id == 1);
    EXPECT_EQ(one.cameraRigs, 1) << name;
    EXPECT_TRUE(one.fogOn) << name;
    EXPECT_TRUE(one.tags.count("Destination") && one.tags.count("Wall")) << name;
    EXPECT_TRUE(one.names.count("Endding") && one.components.count("Endding")) << name;
    EXPECT_TRUE(one.components.count("BaseLens")) << name;
    if (id == 0) {
      EXPECT_TRUE(one.tags.count("Guide"));
      for (const char* n :
           {"Cube_perfect", "Cube_fast", "Cube_slow", "scene_tips", "perfect", "fast", "slow"})
        EXPECT_TRUE(one.names.count(n)) << n;
    }
    if (id == 1) {
      EXPECT_TRUE(one.trainState) << "train1 with its state train1";
    }
    all.triggerNames.insert(one.triggerNames.begin(), one.triggerNames.end());
    all.components.insert(one.components.begin(), one.components.end());
    all.orbit |= one.orbit;
    all.animatedOther |= one.animatedOther;
  }
  for (const char* kind :
       {"taper", "taper_Auto1", "taper_Auto2", "_zero2", "_zero", "cubeGroup", "cubeGroup2",
        "flowerGroup", "scaleGroup", "DropGroup", "pillarTrigger", "whau", "FloorRotate",
        "DropTrigger", "decline", "scaleNode", "bridge", "hillside"})
    EXPECT_TRUE(all.triggerNames.count(kind)) << kind;
  EXPECT_TRUE(std::any_of(all.triggerNames.begin(), all.triggerNames.end(), [](const auto& n) {
    return n.find("part") != std::string::npos;
  })) << "a toggle";
  EXPECT_TRUE(all.animatedOther) << "a trigger played by its own animation controller";
  for (const char* c : {"JumpTrigger", "Endding", "ChangColor", "TailColor", "FlightProps",
                        "CloudProps", "Bounce", "TileCube", "LineAnimation", "LineAnimationTrigger",
                        "ShakeLens", "FogLens", "ExposureLens", "FogConfig", "FixMobileDepth"})
    EXPECT_TRUE(all.components.count(c)) << c;
  EXPECT_TRUE(all.orbit) << "an orbit lens";
}

// The server folder as tools/pack lays it out: the version document with every package's
// size, and each package holding its scene, song and picture.
TEST(LevelPackages, ServerFolderHoldsEveryPackageWithItsSize) {
  const fs::path version = PackageDir() / "VireonVersion.json";
  if (!fs::exists(version)) GTEST_SKIP() << "packages not built";
  std::ifstream in(version);
  const json doc = json::parse(in);
  EXPECT_EQ(doc["version"], "1.0.3");
  for (const char* member : {"md5", "dailysongmd5", "isNeedUpdate", "bundleLength"})
    EXPECT_TRUE(doc.contains(member)) << member;
  EXPECT_EQ(doc["bundleLength"].size(), 5u);
  EXPECT_FALSE(fs::exists(PackageDir() / "minuet"));  // level 0 is built in
  for (int id = 1; id < 6; ++id) {
    const std::string name(vireon::GameConfig::LevelNames[id]);
    const std::string song(vireon::GameConfig::AuditionNames[id]);
    const fs::path file = PackageOf(name);
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(doc["bundleLength"][eng::Ascii::Lower(name)].get<uint64_t>(), fs::file_size(file))
        << name;
    auto zip = eng::ZipPackage::OpenFile(file);
    ASSERT_TRUE(zip) << name;
    for (const std::string& entry :
         {"Scenes/" + name + ".json", "Audios/Music/" + song + ".ogg",
          "Audios/Music/" + song + ".json", "Textures/" + song + "/tile.png"})
      EXPECT_TRUE(zip->Exists(entry)) << name << ": " << entry;
  }
}
