// The one generator: the C++ generator and the first one (tools/levelgen/levelgen.py, kept as
// this test's reference) make the same scene from each shipped level script: the same objects
// in the same order with the same names and components, every number within 1e-9.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/io/Files.h"
#include "game/levelgen/LevelGenerator.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  return eng::Files::ReadFile(p).value_or("");
}

// Where two documents part: "" when they agree. Text holding JSON (animation controllers) is
// compared as JSON, since the two print numbers each their own way.
std::string Differ(const json& a, const json& b, const std::string& path, double eps = 1e-9) {
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>(), y = b.get<double>();
    return std::fabs(x - y) <= eps ? "" : path + ": " + a.dump() + " vs " + b.dump();
  }
  if (a.is_string() && b.is_string() && a != b) {
    const json ja = json::parse(a.get<std::string>(), nullptr, false);
    const json jb = json::parse(b.get<std::string>(), nullptr, false);
    if (!ja.is_discarded() && !jb.is_discarded() && ja.is_structured())
      return Differ(ja, jb, path + "<text>", eps);
    return path + ": " + a.dump() + " vs " + b.dump();
  }
  if (a.type() != b.type()) return path + ": " + a.dump() + " vs " + b.dump();
  if (a.is_object()) {
    std::vector<std::string> ka, kb;
    for (auto it = a.begin(); it != a.end(); ++it) ka.push_back(it.key());
    for (auto it = b.begin(); it != b.end(); ++it) kb.push_back(it.key());
    if (ka != kb) return path + ": other keys";
    for (const auto& k : ka)
      if (auto d = Differ(a[k], b[k], path + "/" + k, eps); !d.empty()) return d;
    return "";
  }
  if (a.is_array()) {
    if (a.size() != b.size())
      return path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " items";
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string name = a[i].is_object() && a[i].contains("name")
                                   ? "(" + a[i]["name"].get<std::string>() + ")"
                                   : "";
      if (auto d = Differ(a[i], b[i], path + "/" + std::to_string(i) + name, eps); !d.empty())
        return d;
    }
    return "";
  }
  return a == b ? "" : path + ": " + a.dump() + " vs " + b.dump();
}

class Agreement : public ::testing::TestWithParam<const char*> {};

TEST_P(Agreement, BothGeneratorsMakeTheSameScene) {
  const std::string script = GetParam();
  const fs::path src = VIREON_SOURCE_DIR;
  const fs::path dir = fs::path(VIREON_BINARY_DIR) / "test-data" / ("agreement-" + script);
  fs::remove_all(dir);
  fs::create_directories(dir / "Scenes");
  const fs::path scriptFile = src / "tools/levelgen/levels" / (script + ".json");
  const fs::path songFile = src / "tools/songgen/songs" / (script + ".song");
  const std::string py = std::string(VIREON_PYTHON) + " '" +
                         (src / "tools/levelgen/levelgen.py").string() + "' '" +
                         scriptFile.string() + "' '" + songFile.string() + "' '" +
                         (dir / "Scenes/reference.json").string() + "' --songgen '" +
                         VIREON_SONGGEN + "' --report > '" + (dir / "report.json").string() + "'";
  ASSERT_EQ(std::system(py.c_str()), 0) << py;
  const std::string meta = dir / "meta.json";
  ASSERT_EQ(std::system(("'" + std::string(VIREON_SONGGEN) + "' '" + songFile.string() +
                         "' --check > '" + meta + "'")
                            .c_str()),
            0);
  vireon::levelgen::GeneratedScene scene;
  std::string error;
  ASSERT_TRUE(
      vireon::levelgen::LevelGenerator::Generate(Slurp(scriptFile), Slurp(meta), scene, error))
      << error;
  EXPECT_EQ(
      Differ(json::parse(Slurp(dir / "Scenes/reference.json")), json::parse(scene.sceneJson), ""),
      "");
  EXPECT_EQ(Differ(json::parse(Slurp(dir / "report.json")), json::parse(scene.reportJson), ""), "");
  const std::string png = Slurp(dir / (scene.texturePath + ".png"));
  EXPECT_EQ(png, std::string(scene.tilePng.begin(), scene.tilePng.end()));
}

INSTANTIATE_TEST_SUITE_P(ShippedScripts, Agreement,
                         ::testing::Values("Minuet", "Spring", "LoveStory", "City", "DragonQuest",
                                           "SailorAdventures"));

// The detected-beats clock: a constant tempo handed over as a list of beat times lays the same
// level as the tempo itself, to the last digit a scene prints (positions have 5 decimals).
TEST(Agreement, ABeatListOfAConstantTempoLaysTheSameLevel) {
  const fs::path src = VIREON_SOURCE_DIR;
  const std::string script = Slurp(src / "tools/levelgen/levels/Minuet.json");
  const json tempo = {{"firstBeatSeconds", 0.4}, {"secondsPerBeat", 0.4}};
  json list = {{"beats", json::array()}};
  for (int k = 0; k < 170; ++k) list["beats"].push_back(0.4 + k * 0.4);
  vireon::levelgen::GeneratedScene a, b;
  std::string error;
  ASSERT_TRUE(vireon::levelgen::LevelGenerator::Generate(script, tempo.dump(), a, error)) << error;
  ASSERT_TRUE(vireon::levelgen::LevelGenerator::Generate(script, list.dump(), b, error)) << error;
  EXPECT_EQ(Differ(json::parse(a.sceneJson), json::parse(b.sceneJson), "", 2e-5), "");
  EXPECT_EQ(a.turnTimes.size(), b.turnTimes.size());
}

// The comparison itself finds a moved number, a renamed object and a lost one.
TEST(Agreement, TheComparisonSeesADifference) {
  const json a = json::parse(R"({"objects":[{"id":1,"name":"Floor","position":[0,0.5,1]}]})");
  json moved = a, renamed = a, lost = a;
  moved["objects"][0]["position"][2] = 1.000001;
  renamed["objects"][0]["name"] = "Flor";
  lost["objects"] = json::array();
  EXPECT_EQ(Differ(a, a, ""), "");
  EXPECT_NE(Differ(a, moved, ""), "");
  EXPECT_NE(Differ(a, renamed, ""), "");
  EXPECT_NE(Differ(a, lost, ""), "");
}

}  // namespace
