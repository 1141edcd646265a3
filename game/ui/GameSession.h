#pragma once
// The user interface's view of the game session when the real one runs: every UISession
// call goes to GameManager's fields, its level package and the scene manager, song previews
// go to AudioManager.
#include "game/ui/UISession.h"

namespace vireon {

class GameSession : public UISession {
 public:
  int curLevelID() const override;
  void SetCurLevelID(int id) override;
  bool IsDialing() const override;
  bool IsUnlockLeveling() const override;
  bool IsRevive() const override;
  const std::vector<int>& UnlockLevels() const override;
  void SetMainScene(MainScene* scene) override;
  std::string openPackage() const override;
  /// Opens the package file (`url` is "file://" + path) through LevelPackages.
  bool OpenPackage(const std::string& url, const std::string& name) override;
  void ClosePackage() override;
  /// GameManager::PreloadLoadingScene, the game's one level loader.
  std::shared_ptr<eng::SceneLoadOperation> LoadLevel(const std::string& level) override;
  void PlayAudition(int levelId) override;
};

/// Installs GameSession as the UI's session. Call once at start-up.
void InstallGameUi();
}  // namespace vireon
