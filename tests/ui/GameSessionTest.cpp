// The UI on the real game session: GameManager's fields, its level package, and the wait panel
// keeping an open package of the same level.
#include <fstream>

#include <gtest/gtest.h>
#include <zip.h>

#include "engine/core/SceneManager.h"
#include "game/core/UIType.h"
#include "game/level/GameManager.h"
#include "game/ui/GameSession.h"
#include "game/ui/WaitPanel.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {
namespace {

struct GameSessionTest : ::testing::Test {
  GameSessionTest() { InstallGameUi(); }
  ~GameSessionTest() override {
    UISession::Get().ClosePackage();  // while the scene manager it is mounted in exists
    UISession::Set(nullptr);
  }
  /// A level package in the save folder holding an empty scene; returns its size in bytes.
  static size_t WritePackage(const std::string& file, const std::string& scene) {
    const std::string path = GameConfig::saveDataURL() + file;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    static const std::string text = R"({"objects":[]})";
    zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
    zip_file_add(z, ("Scenes/" + scene + ".json").c_str(), src, ZIP_FL_ENC_UTF_8);
    zip_close(z);
    return std::filesystem::file_size(path);
  }
  testing::UiTestWorld w;
  eng::SceneManager scenes{w.world};
};

TEST_F(GameSessionTest, ReadsAndWritesTheSessionsFields) {
  GameManager* gm = GameManager::Instance();
  UISession& s = UISession::Get();
  gm->curLevelID = 3;
  gm->IsDialing = true;
  gm->IsRevive = true;
  EXPECT_EQ(s.curLevelID(), 3);
  EXPECT_TRUE(s.IsDialing());
  EXPECT_TRUE(s.IsRevive());
  EXPECT_FALSE(s.IsUnlockLeveling());
  s.SetCurLevelID(4);
  EXPECT_EQ(gm->curLevelID, 4);
  EXPECT_EQ(s.UnlockLevels(), gm->UnlockLevels);
  UIType t;
  ASSERT_TRUE(UITypeFromName("SUCCEDPANEL", t));
  EXPECT_EQ(t, UIType::SUCCEDPANEL);
  EXPECT_FALSE(UITypeFromName("SuccedPanel", t));
}

TEST_F(GameSessionTest, TheWaitPanelOpensALevelPackageOnceAndSwapsItForAnother) {
  GameManager* gm = GameManager::Instance();
  std::filesystem::create_directories(GameConfig::saveDataURL());
  const size_t springSize = WritePackage("spring", "Spring");
  WritePackage("city", "City");
  gm->curLevelID = 1;
  ASSERT_NE(UIManager::Instance()->ShowPanel(UIType::WAITPANEL, true), nullptr);
  ASSERT_NE(gm->currentPackage, nullptr);
  EXPECT_EQ(gm->currentPackage->name, "spring");
  EXPECT_EQ(gm->currentPackage->size, springSize);
  EXPECT_TRUE(scenes.CanLoad("Spring"));  // mounted into the scene manager
  const LevelPackage* first = gm->currentPackage.get();
  w.Run(2.0f);
  UIManager::Instance()->ShowPanel(UIType::WAITPANEL, true);
  EXPECT_EQ(gm->currentPackage.get(), first);  // kept, not opened again
  w.Run(2.0f);
  gm->curLevelID = 3;
  UIManager::Instance()->ShowPanel(UIType::WAITPANEL, true);
  ASSERT_NE(gm->currentPackage, nullptr);
  EXPECT_EQ(gm->currentPackage->name, "city");
  EXPECT_FALSE(scenes.CanLoad("Spring"));  // the old one was unmounted
  w.Run(2.0f);
  gm->curLevelID = 5;  // no file: nothing open, the load goes on and fails quietly
  UIManager::Instance()->ShowPanel(UIType::WAITPANEL, true);
  EXPECT_EQ(gm->currentPackage, nullptr);
}

}  // namespace
}  // namespace vireon
