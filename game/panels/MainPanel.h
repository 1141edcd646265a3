#pragma once
// The menu hub and the gate into a level: over the level carousel it shows, for the level in
// focus, Start, the locked "Unlock" look or the download button; it carries the page dots,
// the counters, the unlock box and the buttons to the other panels, starts a level with the
// energy check, and owns the waiting state in which a loaded level waits for the first tap.
#include <memory>
#include <string>

#include "engine/anim/AnimationPlayer.h"
#include "engine/net/WebRequests.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/net/ErrorCode.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/UIBase.h"

namespace vireon {

class MainPanel : public UIBase {
  ENG_COMPONENT(MainPanel)
 public:
  static constexpr int kUnlockPrice = 300;      ///< gems for a lasting unlock
  static constexpr int kDownloadTimeout = 180;  ///< seconds a level download may take
  /// The tip when a level download stops before its end.
  static constexpr const char* kDownloadStopped = "tip.download_stopped";  ///< a UiText key

  eng::Handle<eng::Transform> mask;
  eng::Handle<eng::Text> autoText;          ///< label of the auto-play switch
  eng::Handle<eng::GameObject> MainNode;    ///< the menu proper
  eng::Handle<eng::GameObject> HandNode;    ///< the waiting node over a loaded level
  eng::Handle<eng::GameObject> StartBtn;    ///< children "btn", "Image" (lock), "Text"
  eng::Handle<eng::GameObject> UnlockNode;  ///< the unlock box
  eng::Handle<eng::GameObject> DialBtn;     ///< child "red" is its red dot
  eng::Handle<eng::GameObject> AchieveBtn;  ///< child "red" is its red dot
  eng::Handle<eng::Transform> BtnGroup;     ///< page dots; child i's first child lights it
  eng::Handle<eng::Button> GuideBtn;        ///< the guide video
  eng::Handle<eng::GameObject> BackBtn;
  eng::Handle<eng::GameObject> SkinBtn;
  eng::Handle<eng::Transform> loadBtn;   ///< the download button
  eng::Handle<eng::Text> loadText;       ///< download percentage
  eng::Handle<eng::Transform> loadIcon;  ///< shown while no download of the level runs
  bool DownProgressPause = false;        ///< progress not shown for 0.1 s after a focus move
  eng::Handle<eng::Transform> retryIcon;
  eng::Handle<eng::Transform> power, diamond, heart;  ///< counters found under MainNode
  int curLv = 0;                                      ///< the level the panel last acted on
  eng::Handle<eng::AnimationPlayer> dialAnim;         ///< the animated wheel button
  int dialAnimIndex = 0;                              ///< wheel animation played last (1 to 3)
  eng::Handle<FScrollPage> fScrollPage;               ///< the level carousel

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void RefreshUI() override;

  void BindLinstener();
  void onStartBtnCiick(bool firstEnter);
  void onLastBtnCiick();
  void onNextBtnCiick();
  void onSelectLevel(int levelNum);
  void StartBtnShow();
  void StartBtnHide();
  void onHandNodeBtnCiick();
  void CloseHandNode();
  void hidePanel();  // NOLINT(bugprone-virtual-near-miss): the system's own two names
  void showDialRed();
  void showAchieveRed();
  static bool isAchieve();
  void playDialAnim();
  void onGuideBtnClick();
  void onAutoBtnCiick();

  // Unlock box and level content.
  void ShowUnlockNode();
  void onGemUnlockLevelClick();
  void onWatchUnlockLevelClick();
  void onCloseUnlockNodeClick();
  void CloseUnlockNode();
  void onLoadSceneClick();
  void onDownComplete(const std::string& msg, const std::string& taskName);
  void onDownProgress(float prg, int64_t currLength, int64_t totalLength,
                      const std::string& taskName);
  void onDownError(ErrorCode code, const std::string& msg, const std::string& taskName);
  void onDownNetError(ErrorCode code, const std::string& msg, const std::string& taskName);
  void onDownTimeout(const std::string& taskName);
  void cancleDownProgressPause();

  /// Not in the record's unlocks nor in this run's.
  static bool IsLocked(int levelId);
  /// The level's scene ships in the build, or its content file is a package that opens
  /// (a broken one is moved aside).
  static bool HasContent(int levelId);
  /// HasContent, or the lock icon is shown (a locked level answers Start itself).
  bool IsAvailable(int levelId) const;
  /// The menu state (MainNode) or the waiting state (HandNode).
  bool waiting() const;
  /// Content base URL + "Vireon2/" + resVersion + "/" + the task name, spaces escaped.
  static std::string LevelUrl(const std::string& taskName);

 private:
  void SetMenuState();
  void SetWaitingState();
  void WriteCounters();
  void RefreshMainControl();
  void RefreshDots();
  void GuideAndReset();
  void DownloadButtonSteps();
  void ShowDownloadShare(const std::string& task);
  void IdleDownloadLook();
  void StartOrDownloadAfterUnlock();
  void FocusMove(int newLevel, bool hideStartAlways, bool lowerCurLv);
  void WaitingSteps();
  void ReloadMenuScene();
  void OpenPanel(UIType type);
  void SetChild(eng::GameObject* node, const std::string& child, bool on);
  void SetText(eng::GameObject* node, const std::string& path, const std::string& text);
  eng::GameObject* Child(eng::GameObject* node, const std::string& path) const;
  bool LockShown() const;
  void FocusCarousel(int levelId);

  std::unique_ptr<eng::WebRequests> web_;
  std::unique_ptr<eng::WebRequest> probe_;
  int timeouts_ = 0;
};

}  // namespace vireon
