#pragma once
// What the user interface reads and writes of the game session: the focused level, the flags
// the back key consults, the levels unlocked for this run, the menu backdrop, the open level
// content package and scene loading. The game session installs its own subclass with Set();
// until then a plain one holding the values itself stands in (tests use it too).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/ui/MainScene.h"

namespace eng {
struct SceneLoadOperation;
}

namespace vireon {

class UISession {
 public:
  virtual ~UISession() = default;

  /// The session in use (never null).
  static UISession& Get();
  /// Installs `session` (not owned; null returns to the stand-in).
  static void Set(UISession* session);

  virtual int curLevelID() const { return curLevelID_; }
  virtual void SetCurLevelID(int id) { curLevelID_ = id; }
  virtual bool IsDialing() const { return IsDialing_; }
  virtual bool IsUnlockLeveling() const { return IsUnlockLeveling_; }
  virtual bool IsRevive() const { return IsRevive_; }
  /// Levels unlocked until the app closes.
  virtual const std::vector<int>& UnlockLevels() const { return UnlockLevels_; }

  virtual MainScene* mainScene() const { return mainScene_.get(); }
  virtual void SetMainScene(MainScene* scene);

  /// Name (lower case) of the level content package open now; empty when none.
  virtual std::string openPackage() const { return openPackage_; }
  /// Opens the package at `url` ("file://" + folder + name) as `name`; false if it cannot.
  virtual bool OpenPackage(const std::string& url, const std::string& name);
  /// Closes the open package and releases everything loaded from it.
  virtual void ClosePackage();
  /// True when the scene ships inside the application.
  virtual bool IsSceneBuiltIn(const std::string& scene) const;
  /// Starts loading `scene` in the background, replacing the open scenes, activation held.
  virtual std::shared_ptr<eng::SceneLoadOperation> LoadSceneAsync(const std::string& scene);
  /// Starts loading the level named `level` as the game does (App::LoadLevel too): a package
  /// of another level is closed, the level's own is opened when its scene is not built in (an
  /// open one is kept), then the scene loads. The stand-in does it with the calls above.
  virtual std::shared_ptr<eng::SceneLoadOperation> LoadLevel(const std::string& level);
  /// Frees resources nothing uses any more (after a level switch).
  virtual void ReleaseUnusedAssets() {}
  /// Starts the song preview of a level.
  virtual void PlayAudition(int levelId) {}
  /// Tells the main panel which level the carousel centred (its `curLv`).
  virtual void SetMainPanelLevel(int levelId) { mainPanelLevel_ = levelId; }

  // The stand-in's own values; a subclass may ignore them.
  int curLevelID_ = 0;
  bool IsDialing_ = false;
  bool IsUnlockLeveling_ = false;
  bool IsRevive_ = false;
  std::vector<int> UnlockLevels_;
  eng::Handle<MainScene> mainScene_;
  std::string openPackage_;
  int mainPanelLevel_ = 0;
};

}  // namespace vireon
