#pragma once
// The play session: which level is selected, the line and camera of the loaded level scene,
// the counters of the current run, the revive bookkeeping and the switches the menu panels
// flip. Panels read and write these fields directly. One per process, kept across scene loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentSingleton.h"
#include "engine/core/SceneManager.h"
#include "game/level/LevelPackage.h"

namespace eng {
class AudioClip;
}

namespace vireon {

class LineController;
class CameraController;
class BaseLens;

class GameManager : public eng::ComponentSingleton<GameManager> {
  ENG_COMPONENT(GameManager)
 public:
  eng::Handle<LineController> lineController;      ///< the line of the loaded level scene
  eng::Handle<CameraController> cameraController;  ///< the follow camera of the loaded scene
  int curLevelID = 0;                              ///< index into GameConfig::LevelNames
  /// Track trigger animations that fired in this run (each implements TrackReset).
  std::vector<eng::Handle<eng::Component>> TriggerScriptList;
  /// Colour changers that fired in this run (each implements TrackReset).
  std::vector<eng::Handle<eng::Component>> ChangColorList;
  bool IsAuto = false;            ///< taps ignored; the track's triggers turn the line
  float gamePercent = 1;          ///< last run: 1 after a win, line clock / song length at a death
  float endTime = 0;              ///< last run: the line's clock (song seconds) at its death or win
  int crownCount = 0;             ///< crowns collected in this run
  int diaCount = 0;               ///< diamonds secured (carried past a checkpoint or to the goal)
  int tempDiaCount = 0;           ///< diamonds picked since the last checkpoint; lost at a death
  bool IsRevive = false;          ///< a revive was granted; the main panel resumes the run
  bool IsRestart = false;         ///< the result panel's restart was taken
  int RevivedCount = 0;           ///< revives used in this run, by any means
  int DiamondRevivedCount = 0;    ///< revives paid with gems in this run
  std::vector<int> UnlockLevels;  ///< levels unlocked for this process only; starts as [0]
  bool OpenGuide = true;          ///< the level's guide objects are shown
  bool IsUnlockLeveling = false;  ///< the main panel's unlock dialog is open
  bool IsDialing = false;         ///< the lucky wheel is spinning
  std::string bundleLength = "null";  ///< JSON text: per-level content sizes from the version file
  eng::Handle<eng::Component> mainScene;  ///< the menu scene's component
  /// Never filled; its size goes to the log.
  std::map<std::string, std::shared_ptr<eng::SceneLoadOperation>> Scenedictionary;
  std::shared_ptr<LevelPackage> currentPackage;  ///< the level package in memory, or none
  /// The song of the package's level, opened while its scene is read on the loader thread.
  std::shared_ptr<eng::AudioClip> preloadedSong;
  std::map<std::string, int> ItemIdx;  ///< level title -> carousel item index

  /// Scalar fields for scene files and dumps.
  void Fields(eng::FieldList& f) override;
  /// Registers the session, keeps its object across loads, puts level 0 in UnlockLevels and
  /// fills ItemIdx.
  void Awake() override;

  /// Clears the run's fired-track lists and starts the line (LineMove).
  void gameStart();
  /// Run counters to 0; the line's clock, resume time and checkpoint count too.
  void ResetGame();
  /// Resumes after a revive or restart: drops unsecured diamonds, puts the line at its
  /// checkpoint, the camera behind it, and posts GameSceneEvent::GameResume.
  void RespawnGame();
  /// Resets and forgets every fired trigger animation, then every colour changer.
  void ResetAnim();
  /// Resets every fired track piece without forgetting them.
  void gameStop();
  /// Stops the follow camera's tweens and places it at a lens's offset and rotation.
  void resetCamera(BaseLens& lens);
  /// Loads a level scene by name, opening the level's package from the save folder when the
  /// scene is not built in. Returns the load in progress (null when nothing could start).
  std::shared_ptr<eng::SceneLoadOperation> PreloadLoadingScene(const std::string& scenesName);

  /// `dump session`: every field above, the panels asked for, the line and the camera.
  std::string DumpSession() const;
};

}  // namespace vireon
