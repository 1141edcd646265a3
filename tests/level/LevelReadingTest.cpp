// The six real levels read quickly (the loader's way) and the slow, checked way build the same
// objects, field for field.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "LevelGame.h"
#include "engine/core/SceneFormat.h"
#include "game/core/GameConfig.h"

namespace {

std::string Built(const eng::SceneParseResult& parsed) {
  if (!parsed.scene) return parsed.error;
  eng::World world;
  std::vector<eng::GameObject*> roots;
  if (!eng::BuildScene(world, *parsed.scene, roots)) return "not built";
  std::string dump;
  for (eng::GameObject* r : roots) dump += eng::DumpObject(*r, true) + "\n";
  for (eng::GameObject* r : roots) world.DeleteDetached(r);
  return dump;
}

}  // namespace

TEST(LevelReading, EveryLevelBuildsTheSameReadQuicklyOrChecked) {
  LevelGame game("reading");  // every component type registered
  for (std::string_view level : vireon::GameConfig::LevelNames) {
    const std::string name(level);
    SCOPED_TRACE(name);
    std::ifstream in(
        std::filesystem::path(VIREON_BINARY_DIR) / "content" / "Scenes" / (name + ".json"),
        std::ios::binary);
    if (!in) GTEST_SKIP() << "level scenes not generated (target levels)";
    std::stringstream text;
    text << in.rdbuf();
    const std::string quick = Built(eng::ParseScene(text.str(), name));
    EXPECT_GT(quick.size(), 100000u);
    EXPECT_TRUE(quick == Built(eng::ParseSceneChecked(text.str(), name)));
  }
}
