/*
 * Runs the menu screen on which a level is picked, started, unlocked or downloaded. RefreshUI
 * compares curLv with the game manager's curLevelID and picks the menu look (MainNode) or the
 * waiting look (HandNode); the arrows and level selection go through FocusMove instead. Start or
 * download is offered according to HasContent and the lock image, which RefreshMainControl has to
 * set beforehand. Starting charges energy and raises the hand; a tap on the hand hides the panel
 * and begins the run. Downloads live in DownloadManager's task map, and their callbacks come back
 * through handles and change widgets only for the current level.
 */
#include "game/panels/MainPanel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/core/UiText.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/mymusic/MySongs.h"
#include "game/net/DownloadManager.h"
#include "game/net/NetworkTool.h"
#include "game/panels/CounterHold.h"
#include "game/panels/MenuServices.h"
#include "game/panels/MyMusicPanel.h"
#include "game/panels/UserDataPanel.h"
#include "game/progress/DataManager.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"

namespace vireon {
namespace {

// Callers use the result without a null check, so the game manager has to exist before the panel
// wakes.
GameManager* Gm() {
  return GameManager::Instance();
}

// The scene name: a shipped level's name or an imported song's scene.
std::string LevelName(int id) {
  return MySongs::SceneName(id);
}

std::string TaskName(int id) {
  return GameConfig::ContentFileName(id);
}

void Tap() {
  if (AudioManager* a = AudioManager::Instance()) a->PlaySound("tap");
}

void Tip(const std::string& text) {
  if (TipsEff* t = TipsEff::Instance()) t->ShowTipsPanel(text);
}

// The payload is a constant false; the listeners this panel registers ignore it.
void Post(MainSceneEvent e, eng::Component* sender) {
  EventManager<MainSceneEvent, bool>::PostNotification(e, sender, false);
}

void OpenGuideOnLine() {
  if (LineController* line = Gm()->lineController.get()) line->OpenGuide();
}

// Reads the object's own flag, so an object under a hidden parent still counts as active. The
// state checks in this panel depend on that.
bool Active(const eng::Handle<eng::GameObject>& h) {
  return h.get() && h->activeSelf();
}
bool Active(const eng::Handle<eng::Transform>& h) {
  return h.get() && h->gameObject().activeSelf();
}
void Show(const eng::Handle<eng::GameObject>& h, bool on) {
  if (eng::GameObject* g = h.get()) g->SetActive(on);
}
void Show(const eng::Handle<eng::Transform>& h, bool on) {
  if (eng::Transform* t = h.get()) t->gameObject().SetActive(on);
}
template <class T>
void ShowC(const eng::Handle<T>& h, bool on) {
  if (T* c = h.get()) c->gameObject()->SetActive(on);
}

UIManager* Ui() {
  return UIManager::Instance();
}

}  // namespace

void MainPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("mask", mask)("autoText", autoText)("MainNode", MainNode)("HandNode", HandNode);
  f("StartBtn", StartBtn)("UnlockNode", UnlockNode)("DialBtn", DialBtn)("AchieveBtn", AchieveBtn);
  f("BtnGroup", BtnGroup)("GuideBtn", GuideBtn)("BackBtn", BackBtn)("SkinBtn", SkinBtn);
  f("loadBtn", loadBtn)("loadText", loadText)("loadIcon", loadIcon);
  f("DownProgressPause", DownProgressPause)("retryIcon", retryIcon);
  f("power", power)("diamond", diamond)("heart", heart)("curLv", curLv);
  f("dialAnim", dialAnim)("dialAnimIndex", dialAnimIndex)("fScrollPage", fScrollPage);
}

void MainPanel::Awake() {
  curLv = Gm()->curLevelID;
  // The function given to the requester puts its work on the main-thread queue rather than running
  // it on the spot.
  web_ = std::make_unique<eng::WebRequests>(
      [](std::function<void()> fn) { eng::MainThreadQueue::Shared().Post(std::move(fn)); });
  RegisterHandler("onStartBtnCiick", [this] { onStartBtnCiick(false); });
  RegisterHandler("onLastBtnCiick", [this] { onLastBtnCiick(); });
  RegisterHandler("onNextBtnCiick", [this] { onNextBtnCiick(); });
  RegisterHandler("onSelectLevel", [this](std::string_view arg) {
    int level = -1;
    // stoi throws both on text without a leading number and on a value too large for int; either
    // way the tap is dropped with a warning.
    try {
      level = std::stoi(std::string(arg));
    } catch (const std::exception&) {
      eng::log::Warn("MainPanel: onSelectLevel needs a level id, got '{}'", arg);
      return;
    }
    onSelectLevel(level);
  });
  RegisterHandler("onHandNodeBtnCiick", [this] { onHandNodeBtnCiick(); });
  RegisterHandler("CloseHandNode", [this] { CloseHandNode(); });
  RegisterHandler("onGuideBtnClick", [this] { onGuideBtnClick(); });
  RegisterHandler("onMusicBtnClick", [] {
    Tap();
    MyMusicPanel::Open();
  });
  RegisterHandler("onAutoBtnCiick", [this] { onAutoBtnCiick(); });
  RegisterHandler("onSkinBtnCiick", [] {
    Tap();
    Ui()->ShowPanel(UIType::SKINPANEL, true);
  });
  RegisterHandler("onDialBtnCiick", [this] {
    Tap();
    Ui()->ShowPanel(UIType::DIALPANEL, true);
    Show(MainNode, false);
    Show(SkinBtn, false);
  });
  RegisterHandler("onPowerBtnCiick", [this] { OpenPanel(UIType::POWERPANEL); });
  RegisterHandler("onDiamondBtnCiick", [this] {
    // With the gems panel already up, only the tap sounds; going through OpenPanel would hide
    // MainNode and the skin button again.
    if (Ui()->IsActive(UIType::DIAMONDPANEL)) {
      Tap();
      return;
    }
    OpenPanel(UIType::DIAMONDPANEL);
  });
  RegisterHandler("onLifeBtnCiick", [this] { OpenPanel(UIType::LIFEPANEL); });
  RegisterHandler("onMoreBtnCiick", [this] {
    Tap();
    if (Ui()->IsActive(UIType::MOREGAMEPANEL)) return;
    Ui()->ShowPanel(UIType::MOREGAMEPANEL, false, UIType::MAINPANEL);
    Show(MainNode, false);
    Show(SkinBtn, false);
    Ui()->HidePanel(UIType::USERDATAPANEL, true);
  });
  RegisterHandler("onAchieveBtnCiick", [] {
    Tap();
    Ui()->ShowPanel(UIType::ACHIECEPANEL, false, UIType::MAINPANEL);
  });
  RegisterHandler("onSetBtnCiick", [this] {
    Tap();
    Ui()->ShowPanel(UIType::SETPANEL, false, UIType::MAINPANEL);
    Ui()->HidePanel(UIType::USERDATAPANEL, true);
    Show(MainNode, false);
    Show(SkinBtn, false);
  });
  RegisterHandler("ShowUnlockNode", [this] { ShowUnlockNode(); });
  // The wheel asks for its red dot as it closes.
  RegisterHandler("showDialRed", [this] { showDialRed(); });
  RegisterHandler("onGemUnlockLevelClick", [this] { onGemUnlockLevelClick(); });
  RegisterHandler("onWatchUnlockLevelClick", [this] { onWatchUnlockLevelClick(); });
  RegisterHandler("onCloseUnlockNodeClick", [this] { onCloseUnlockNodeClick(); });
  RegisterHandler("CloseUnlockNode", [this] { CloseUnlockNode(); });
  RegisterHandler("onLoadSceneClick", [this] { onLoadSceneClick(); });
  BindLinstener();
  playDialAnim();
}

// Hides the menu's own nodes behind the opened panel. They come back through the MainShow event or
// the next RefreshUI, not from here.
void MainPanel::OpenPanel(UIType type) {
  Tap();
  Ui()->ShowPanel(type, false, UIType::MAINPANEL);
  Show(MainNode, false);
  Show(SkinBtn, false);
}

void MainPanel::OnEnable() {
  const bool newPlayer = PlayerLocalData::Loaded() && PlayerLocalData::ModifNewPlayer(true);
  // Coming back with the hand up (a retry, the next level, a revival) still ends the run that
  // was played: the banner takes the menu's form until the tap starts the next one. (The hand
  // may also be up from the last showing only: RefreshUI decides the state after this.)
  if (newPlayer) return;
  eng::log::Info("MainPanel: enabled, the banner goes to the menu mode");
  AdEventBus::PostNotification(GameEventForAds::OnGameFinished, this);
}

void MainPanel::OnDisable() {
  eng::log::Info("MainPanel: disabled, the banner goes to the game mode");
  AdEventBus::PostNotification(GameEventForAds::OnEnterGame, this);
}

void MainPanel::OnDestroy() {
  // The probe was started on web_, so it is released before the requester it came from.
  probe_.reset();
  web_.reset();
}

// ---------------------------------------------------------------------------------------------
// Small helpers

eng::GameObject* MainPanel::Child(eng::GameObject* node, const std::string& path) const {
  // A missing node or path gives null, which lets SetChild and SetText do nothing when a layout
  // lacks the part.
  if (!node) return nullptr;
  eng::Transform* t = node->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void MainPanel::SetChild(eng::GameObject* node, const std::string& child, bool on) {
  if (eng::GameObject* g = Child(node, child)) g->SetActive(on);
}

void MainPanel::SetText(eng::GameObject* node, const std::string& path, const std::string& text) {
  if (eng::GameObject* g = Child(node, path))
    if (auto* t = g->GetComponent<eng::Text>()) t->text = text;
}

// The lock state is read from the widget, not the record: it is whatever RefreshMainControl last
// set for the current level. Hiding StartBtn itself does not change the answer, since only the
// image's own flag is read.
bool MainPanel::LockShown() const {
  eng::GameObject* lock = Child(StartBtn.get(), "Image");
  return lock && lock->activeSelf();
}

bool MainPanel::waiting() const {
  return Active(HandNode);
}

void MainPanel::SetMenuState() {
  Show(MainNode, true);
  Show(HandNode, false);
}

void MainPanel::SetWaitingState() {
  Show(MainNode, false);
  Show(HandNode, true);
}

// A level is open if it is an imported song, is in the record's unlock list, or is in the game
// manager's UnlockLevels, where onWatchUnlockLevelClick puts levels opened by a video.
bool MainPanel::IsLocked(int levelId) {
  if (MySongs::IsImported(levelId)) return false;  // the player's own song is always open
  if (PlayerLocalData::Loaded()) {
    const auto& unlocked = PlayerLocalData::ModifUnlockLevel(0);
    if (std::find(unlocked.begin(), unlocked.end(), levelId) != unlocked.end()) return false;
  }
  const auto& run = Gm()->UnlockLevels;
  return std::find(run.begin(), run.end(), levelId) == run.end();
}

// Looks in order for a scene built into the game, an imported song's package, then a downloaded
// file, which must also pass CheckPackage against its listed length. An id without a scene name
// has no content.
bool MainPanel::HasContent(int levelId) {
  const std::string name = LevelName(levelId);
  if (name.empty()) return false;
  if (eng::SceneManager* s = eng::SceneManager::Current(); s && s->IsBuiltIn(name)) return true;
  if (const ImportedSong* song = MySongs::Of(levelId))
    return DownloadManager::checkFileExists(MySongs::PackageFile(*song).string());
  const std::string task = TaskName(levelId);
  const std::string path = GameConfig::saveDataURL() + task;
  if (!DownloadManager::checkFileExists(path)) return false;
  return DownloadManager::CheckPackage(path,
                                       DownloadManager::BundleLength(Gm()->bundleLength, task));
}

// A locked level counts as available even without its content, so it gets the start button with
// its unlock label instead of a download button.
bool MainPanel::IsAvailable(int levelId) const {
  return HasContent(levelId) || LockShown();
}

// Only spaces are escaped: a task called "Love Story" ends the address as "Love%20Story".
std::string MainPanel::LevelUrl(const std::string& taskName) {
  std::string task;
  for (char c : taskName) task += c == ' ' ? std::string("%20") : std::string(1, c);
  return GameConfig::hosts().contentServer + "Vireon2/" + std::string(GameConfig::resVersion) +
         "/" + task;
}

// Passing 0 to the Modif calls reads a balance without changing it. The bar's counters go through
// CounterHold, which may show another figure than the record's; the unlock box is written straight
// from the record, the balance a gem unlock is paid from.
void MainPanel::WriteCounters() {
  if (!PlayerLocalData::Loaded()) return;
  auto write = [](const eng::Handle<eng::Transform>& counter, const std::string& value) {
    eng::Transform* t = counter.get();
    // The value label is the counter's second child, so a counter with fewer than two children is
    // skipped.
    if (!t || t->childCount() < 2) return;
    if (auto* text = t->GetChild(1)->gameObject().GetComponent<eng::Text>()) text->text = value;
  };
  using C = CounterHold::Currency;
  // Seen when a panel hides the bar (rating): the energy as the bar writes it.
  write(power,
        UserDataPanel::EnergyText(CounterHold::Shown(C::Power, PlayerLocalData::ModifPower(0))));
  write(diamond, std::to_string(CounterHold::Shown(C::Diamond, PlayerLocalData::ModifDiamond(0))));
  write(heart, std::to_string(CounterHold::Shown(C::Heart, PlayerLocalData::ModifHeart(0))));
  SetText(UnlockNode.get(), "Box/diamond1/Text", std::to_string(PlayerLocalData::ModifDiamond(0)));
  SetText(UnlockNode.get(), "Box/heart1/Text", std::to_string(PlayerLocalData::ModifHeart(0)));
}

void MainPanel::BindLinstener() {
  if (eng::GameObject* main = MainNode.get()) {
    auto find = [&](const char* name) -> eng::Transform* {
      // Depth-first search in which a child's whole subtree is walked before its next sibling, so
      // the first match in that order wins. A name that is not found leaves a null handle, which
      // WriteCounters skips.
      std::function<eng::Transform*(eng::Transform&)> walk =
          [&](eng::Transform& t) -> eng::Transform* {
        for (eng::Transform* c : t.children()) {
          if (c->gameObject().name() == name) return c;
          if (eng::Transform* r = walk(*c)) return r;
        }
        return nullptr;
      };
      return walk(main->transform());
    };
    power = find("power");
    diamond = find("diamond");
    heart = find("heart");
  }
  WriteCounters();
  using Bus = EventManager<MainSceneEvent, bool>;
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, this,
                                       [this](eng::Component*) { WriteCounters(); });
  Bus::AddListener(MainSceneEvent::HideSkin, this, [this](eng::Component*, bool) {
    // The user data bar follows the menu node: shown while MainNode is active, hidden otherwise.
    if (Active(MainNode))
      Ui()->ShowPanel(UIType::USERDATAPANEL, false);
    else
      Ui()->HidePanel(UIType::USERDATAPANEL, true);
  });
  Bus::AddListener(MainSceneEvent::StartBtnShow, this,
                   [this](eng::Component*, bool) { StartBtnShow(); });
  Bus::AddListener(MainSceneEvent::StartBtnHide, this,
                   [this](eng::Component*, bool) { StartBtnHide(); });
  Bus::AddListener(MainSceneEvent::MainToLevel, this, [this](eng::Component*, bool) {
    const int level = curLv;
    // Without content and without a lock there is nothing to start, so the carousel is moved to
    // the level and the refresh offers the download. Otherwise the refresh runs first, because
    // onStartBtnCiick reads the lock image and the download button it sets.
    if (!HasContent(level) && !LockShown()) {
      FocusCarousel(level);
      RefreshUI();
      return;
    }
    RefreshUI();
    onStartBtnCiick(false);
  });
  Bus::AddListener(MainSceneEvent::MainShow, this, [this](eng::Component*, bool) {
    // The menu node and the hand exclude each other, so a request to show the menu is ignored
    // while the hand is waiting for a tap.
    if (Active(HandNode)) return;
    Show(MainNode, true);
    Show(SkinBtn, true);
  });
}

void MainPanel::FocusCarousel(int levelId) {
  FScrollPage* page = fScrollPage.get();
  if (!page) return;
  // ItemIdx maps scene names to carousel items; a level that is not in it uses its own id as the
  // item.
  auto it = Gm()->ItemIdx.find(LevelName(levelId));
  page->MoveToItemID(it == Gm()->ItemIdx.end() ? levelId : it->second);
}

// Has to run before any LockShown test for a newly chosen level, since it is what switches the
// lock image. The label changes with it between unlock and start.
void MainPanel::RefreshMainControl() {
  eng::GameObject* start = StartBtn.get();
  const bool locked = IsLocked(Gm()->curLevelID);
  SetChild(start, "btn", true);
  SetChild(start, "Image", locked);
  SetText(start, "Text", UiText::Get(locked ? "main.unlock" : "main.start"));
}

void MainPanel::RefreshDots() {
  eng::Transform* group = BtnGroup.get();
  if (!group) return;
  for (int i = 0; i < group->childCount(); ++i) {
    eng::Transform* dot = group->GetChild(i);
    // The dot's first child is its lit mark. A level id beyond the last dot leaves them all unlit.
    if (dot->childCount() > 0) dot->GetChild(0)->gameObject().SetActive(i == Gm()->curLevelID);
  }
}

// Level 0 always plays with the guide, so the guide button, which offers the guide for a video, is
// disabled there.
void MainPanel::GuideAndReset() {
  GameManager* gm = Gm();
  gm->OpenGuide = gm->curLevelID == 0;
  if (eng::Button* b = GuideBtn.get()) b->interactable = gm->curLevelID != 0;
  // The flag is cleared before the call, so one request leads to one reset.
  if (ResetGame) {
    ResetGame = false;
    gm->ResetGame();
  }
}

void MainPanel::ShowDownloadShare(const std::string& task) {
  Show(loadIcon, false);
  ShowC(loadText, true);
  // What is already on the device, at once: a resumed download does not start at "0%".
  int64_t total = DownloadManager::BundleLength(Gm()->bundleLength, task);
  int64_t held = DownloadManager::checkTempLength(GameConfig::saveDataURL() + task);
  // A registered download knows more than the disk: its held bytes replace the temporary file's
  // length, and its total replaces the listed one once it is known.
  if (auto it = DownloadManager::TaskMap().find(task); it != DownloadManager::TaskMap().end()) {
    held = it->second->heldBytes();
    if (it->second->totalBytes() > 0) total = it->second->totalBytes();
  }
  int64_t percent = 0;
  // Whole percent, rounded down: 512 of 2048 bytes gives 25. An unknown total leaves 0 and avoids
  // a division by zero, and the clamp keeps a file longer than its listed size at 100.
  if (total > 0) percent = std::clamp<int64_t>(held * 100 / total, 0, 100);
  if (eng::Text* t = loadText.get()) t->text = std::to_string(percent) + "%";
}

// Besides the look, the visible icon is what makes the button work again: onLoadSceneClick refuses
// a tap while loadIcon is hidden.
void MainPanel::IdleDownloadLook() {
  Show(loadBtn, true);
  Show(loadIcon, true);
  ShowC(loadText, false);
}

// Chooses the button's content only: the running share for a registered download, the icon for an
// idle one. Showing loadBtn is left to the caller.
void MainPanel::DownloadButtonSteps() {
  const std::string task = TaskName(Gm()->curLevelID);
  if (DownloadManager::TaskMap().count(task)) {
    ShowDownloadShare(task);
  } else {
    Show(loadIcon, true);
    ShowC(loadText, false);
  }
  Show(StartBtn, false);
}

void MainPanel::ReloadMenuScene() {
  if (eng::SceneManager* s = eng::SceneManager::Current()) {
    auto op = s->LoadSceneAsync("Main");
    if (op) op->allowSceneActivation = true;
  }
}

// Finishes the switch to the waiting look. The callers set the state first, because this clears
// IsRevive and IsRestart at the end and a later test of them would fail.
void MainPanel::WaitingSteps() {
  GameManager* gm = Gm();
  // A revival continues a run, so the ways back to the menu and to the skins are taken away.
  if (gm->IsRevive) {
    Show(SkinBtn, false);
    Show(BackBtn, false);
  }
  Ui()->HidePanel(UIType::USERDATAPANEL, true);
  if (eng::Button* b = GuideBtn.get()) b->interactable = !gm->OpenGuide;
  OpenGuideOnLine();
  gm->IsRevive = false;
  gm->IsRestart = false;
}

// ---------------------------------------------------------------------------------------------
// The refresh

void MainPanel::RefreshUI() {
  // Starts from the plain menu look and then lets exactly one case decide: new player, sign-in
  // due, level changed, revival or restart, or the ordinary menu. The first two return early and
  // leave the red dots and level dots as they were.
  GameManager* gm = Gm();
  SetMenuState();
  Show(SkinBtn, true);
  Show(BackBtn, true);
  WriteCounters();
  if (eng::Text* t = autoText.get()) {
    t->text = Gm()->IsAuto ? "关闭自动模式" : "开启自动模式";
    // A developer's aid: on the menu only when the configuration or the driver asks for it.
    if (eng::Transform* sw = t->transform()->parent())
      sw->gameObject().SetActive(GameConfig::hosts().developer.autoPlaySwitch || Gm()->IsAuto);
  }
  Show(UnlockNode, false);
  gm->IsUnlockLeveling = false;

  // A new player skips the menu and goes straight to level 0. Both level fields are set before the
  // start call, which reads curLevelID to choose what to load and charge.
  if (PlayerLocalData::ModifNewPlayer(true)) {
    SetWaitingState();
    gm->curLevelID = 0;
    curLv = 0;
    onStartBtnCiick(true);
    Show(BackBtn, false);
    Show(SkinBtn, false);
    return;
  }
  // With an empty sign-in record the sign-in panel takes over, so both the menu and the hand stay
  // hidden until a later refresh.
  if (PlayerLocalData::ModifSignRate(0).empty()) {
    Ui()->ShowPanel(UIType::SIGNPANEL, true);
    Show(MainNode, false);
    Show(HandNode, false);
    return;
  }
  RefreshMainControl();
  const int level = gm->curLevelID;
  // curLv is the level this panel last settled on; a difference means the level was changed
  // elsewhere or that StartBtnShow lowered curLv on purpose.
  if (curLv != level) {
    // Set before MainToLevel is posted: that event's listener calls RefreshUI again, and with the
    // two levels already equal the nested call cannot enter this branch and post once more.
    curLv = level;
    if (HasContent(level) || LockShown()) {
      Post(MainSceneEvent::MainToLevel, this);
      Show(loadBtn, false);
      Show(StartBtn, true);
      SetWaitingState();
      WaitingSteps();
    } else {
      SetMenuState();
      ReloadMenuScene();
      GuideAndReset();
      DownloadButtonSteps();
    }
  } else if (gm->IsRevive || gm->IsRestart) {
    // The same level is being played again, so the game is put back in place and the hand waits
    // for a tap. RespawnGame runs before WaitingSteps, while IsRevive and IsRestart are still set.
    SetWaitingState();
    gm->RespawnGame();
    WaitingSteps();
  } else {
    SetMenuState();
    GuideAndReset();
    if (HasContent(level) || LockShown()) {
      Show(loadBtn, false);
      Show(StartBtn, true);
    } else {
      Show(loadBtn, true);
      DownloadButtonSteps();
    }
  }
  showDialRed();
  RefreshDots();
  showAchieveRed();
  EventManager<MainSceneEvent, bool>::AddListener(
      MainSceneEvent::achieveHide, this, [this](eng::Component*, bool) { showAchieveRed(); });
}

// ---------------------------------------------------------------------------------------------
// Focus moves

void MainPanel::FocusMove(int newLevel, bool hideStartAlways, bool lowerCurLv) {
  GameManager* gm = Gm();
  (void)newLevel;
  (void)lowerCurLv;
  // The level is taken from curLevelID, which the caller must already have updated. The lock image
  // is refreshed first because the LockShown test below relies on it.
  RefreshMainControl();
  RefreshDots();
  const int level = gm->curLevelID;
  if (HasContent(level) || LockShown()) {
    Show(loadBtn, false);
    Show(StartBtn, true);
    return;
  }
  Show(loadBtn, true);
  const std::string task = TaskName(level);
  const bool registered = DownloadManager::TaskMap().count(task) != 0;
  if (registered) {
    // Holds back onDownProgress for a tenth of a second after moving onto a level that is
    // downloading; ShowDownloadShare writes the label in the meantime.
    DownProgressPause = true;
    eng::Handle<MainPanel> self(this);
    eng::TweenManager::Default().DelayedCall(0.1f, [self] {
      if (MainPanel* p = self.get()) p->cancleDownProgressPause();
    });
    ShowDownloadShare(task);
  } else {
    Show(loadIcon, true);
    ShowC(loadText, false);
  }
  // With a registered download and hideStartAlways false, the start button keeps whatever
  // visibility it had.
  if (hideStartAlways || !registered) Show(StartBtn, false);
}

void MainPanel::onLastBtnCiick() {
  Tap();
  GameManager* gm = Gm();
  if (gm->curLevelID <= 0) return;
  gm->curLevelID -= 1;
  // Only shipped levels are stored as the current level; an imported song is selected for this
  // session without touching that record.
  if (!MySongs::IsImported(gm->curLevelID)) PlayerLocalData::SetCurrentLevel(gm->curLevelID);
  // curLv takes the same step as curLevelID, so browsing by itself does not look like a level
  // change to the next RefreshUI.
  curLv -= 1;
  // The guide button stays off while the carousel moves; StartBtnShow turns it on again.
  if (eng::Button* b = GuideBtn.get()) b->interactable = false;
  FocusCarousel(gm->curLevelID);
  FocusMove(gm->curLevelID, false, false);
}

void MainPanel::onNextBtnCiick() {
  Tap();
  GameManager* gm = Gm();
  // Imported songs count too: with 12 levels in all, id 11 is the last and the button does nothing
  // there.
  if (gm->curLevelID >= MySongs::AllLevelCount() - 1) return;
  gm->curLevelID += 1;
  if (!MySongs::IsImported(gm->curLevelID)) PlayerLocalData::SetCurrentLevel(gm->curLevelID);
  curLv += 1;
  if (eng::Button* b = GuideBtn.get()) b->interactable = false;
  FocusCarousel(gm->curLevelID);
  FocusMove(gm->curLevelID, true, false);
}

// Jumps straight to a level. Choosing the current one ends after the tap sound, and an id outside
// 0 to AllLevelCount() - 1 is logged and leaves everything unchanged.
void MainPanel::onSelectLevel(int levelNum) {
  Tap();
  GameManager* gm = Gm();
  if (levelNum == gm->curLevelID) return;
  if (levelNum < 0 || levelNum >= MySongs::AllLevelCount()) {
    eng::log::Warn("MainPanel: no level {}", levelNum);
    return;
  }
  gm->curLevelID = levelNum;
  if (!MySongs::IsImported(levelNum)) PlayerLocalData::SetCurrentLevel(levelNum);
  curLv = levelNum;
  if (eng::Button* b = GuideBtn.get()) b->interactable = false;
  FocusCarousel(levelNum);
  FocusMove(levelNum, true, false);
}

void MainPanel::StartBtnShow() {
  // The carousel has just told the panel the centred level (curLv); one lower makes the next
  // refresh treat the level as changed.
  curLv = UISession::Get().mainPanelLevel_ - 1;
  if (eng::Button* b = GuideBtn.get()) b->interactable = true;
  // Decides between the start and download buttons before the fade, so the parts fade in on the
  // right one.
  FocusMove(Gm()->curLevelID, false, true);
  for (const char* part : {"btn", "Image", "Text"})
    if (eng::GameObject* g = Child(StartBtn.get(), part)) {
      // The fade needs a CanvasGroup; it is added on first use and found again later.
      auto* group = g->GetComponent<eng::CanvasGroup>();
      if (!group) group = g->AddComponent<eng::CanvasGroup>();
      eng::TweenManager::Default()
          .To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.25f)
          .SetTarget(group);
    }
}

// Fades the three parts of the start button over a quarter of a second and only then hides the
// buttons. The fades hold handles, so a group or panel destroyed meanwhile is skipped.
void MainPanel::StartBtnHide() {
  eng::Handle<MainPanel> self(this);
  for (const char* part : {"btn", "Image", "Text"})
    if (eng::GameObject* g = Child(StartBtn.get(), part)) {
      auto* group = g->GetComponent<eng::CanvasGroup>();
      if (!group) group = g->AddComponent<eng::CanvasGroup>();
      eng::Handle<eng::CanvasGroup> hg(group);
      auto tween = eng::TweenManager::Default()
                       .To([hg] { return hg.get() ? hg->alpha : 0.0f; },
                           [hg](float a) {
                             if (eng::CanvasGroup* c = hg.get()) c->alpha = a;
                           },
                           0.0f, 0.25f)
                       .SetTarget(group);
      // One part carries the completion so that the hiding runs once. The button must therefore
      // have a child called Text, or it fades without being hidden.
      if (std::string(part) == "Text")
        tween.OnComplete([self] {
          if (MainPanel* p = self.get()) {
            Show(p->StartBtn, false);
            Show(p->loadBtn, false);
          }
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Start, the waiting state

void MainPanel::onStartBtnCiick(bool firstEnter) {
  Tap();
  GameManager* gm = Gm();
  const int level = gm->curLevelID;
  // Both the lock image and the lists must say locked, so a level opened since the last refresh
  // starts even if its image is still showing.
  if (LockShown() && IsLocked(level)) {
    // What a locked level answers depends on how it is earned: two names point to the previous
    // level, one to the wheel, and other ids from 3 up open the unlock box. Any other locked level
    // just stops here.
    const std::string name = LevelName(level);
    if (name == "Spring" || name == "Love Story")
      Tip(UiText::Get("tip.complete_previous_level"));
    else if (name == "City")
      Tip(UiText::Get("tip.unlock_by_spin"));
    else if (level >= 3)
      ShowUnlockNode();
    return;
  }
  if (!firstEnter) {
    Ui()->HidePanel(UIType::USERDATAPANEL, true);
    // An active download button means the level is not ready to play. The first entry skips this
    // test and relies on the HasContent check below.
    if (Active(loadBtn)) {
      eng::log::Info("onStartBtnCiick: not find bundle");
      return;
    }
  }
  // Checked before anything is charged: a package that would not load (moved aside by the
  // check) costs no energy and shows the download button again.
  if (!HasContent(level)) {
    eng::log::Warn("onStartBtnCiick: the content of level {} is not usable", level);
    Show(StartBtn, false);
    IdleDownloadLook();
    Tip(UiText::Get("tip.download_again"));
    return;
  }
  curLv = level;
  gm->IsRevive = false;
  // Three outcomes: an unlimited-energy period costs nothing, no energy stops the start, and
  // otherwise one unit is taken. With 1 unit left the start succeeds and leaves 0.
  const int64_t now = TimeUtil::GetCurrentTime();
  bool paid = false;
  if (now < PlayerLocalData::ModifInfinitePowerTime(0)) {
    // an unlimited-energy period: free
  } else if (PlayerLocalData::ModifPower(0) <= 0) {
    Tip(UiText::Get("tip.lack_of_cube"));
    OpenGuideOnLine();
    return;
  } else {
    // The spent unit and the time of spending go into one transaction, so they are committed
    // together. The balance was tested just above.
    RecordTransaction tx;
    tx.Spend(&PlayerData::Power, 1);
    PlayerLocalData::ModifReducePowerTime(now);
    tx.Commit();
    paid = true;
  }
  if (AudioManager* a = AudioManager::Instance()) a->StopAudition();
  Ui()->ShowPanel(UIType::WAITPANEL, true);
  const bool newPlayer = PlayerLocalData::ModifNewPlayer(true);
  // The start event is left out only for a new player who paid energy; a free start or a returning
  // player is counted.
  if (!(newPlayer && paid)) {
    char label[16];
    // Two digits at least: level 3 becomes "Level03". Sixteen characters hold the prefix, the ten
    // digits of the largest int and the terminator.
    std::snprintf(label, sizeof label, "Level%02d", level);
    MenuServices::Event("StartLevel", label);
  }
  SetWaitingState();
  gm->OpenGuide = level == 0;
  if (eng::Button* b = GuideBtn.get()) b->interactable = level != 0;
  OpenGuideOnLine();
}

void MainPanel::onHandNodeBtnCiick() {
  GameManager* gm = Gm();
  LineController* line = gm->lineController.get();
  // Checked before hiding anything; without a line there is no run to start and the panel has to
  // stay.
  if (!line) return;
  hidePanel();
  gm->IsRevive = false;
  gm->gameStart();
  line->keydown = true;  // the press that starts the run must not also turn the line
}

void MainPanel::hidePanel() {  // NOLINT(bugprone-virtual-near-miss): as declared
  // Not the virtual HidePanel, from which it differs only in the case of one letter; this one asks
  // the manager to hide the main panel.
  Ui()->HidePanel(UIType::MAINPANEL, true);
}

// Leaves the waiting look for the menu and reloads the menu scene.
void MainPanel::CloseHandNode() {
  GameManager* gm = Gm();
  // Going back gives up an unlock earned by a video. One bought with gems stays, because it is in
  // the record.
  std::erase(gm->UnlockLevels, gm->curLevelID);
  ReloadMenuScene();
  SetMenuState();
  Ui()->ShowPanel(UIType::USERDATAPANEL, true);
  gm->OpenGuide = false;
  if (AudioManager* a = AudioManager::Instance()) a->PauseMusic();
}

// ---------------------------------------------------------------------------------------------
// Red dots, the wheel animation, guide and auto play

void MainPanel::showDialRed() {
  eng::GameObject* dial = DialBtn.get();
  if (!PlayerLocalData::Loaded()) return;
  // The dot stays on while fewer than five video spins are recorded. After that it depends on the
  // free spin alone: once the time passes the day boundary computed from the last one, that record
  // is reset and the dot returns.
  if (PlayerLocalData::ModifVideoSpinCount(0) < 5) {
    SetChild(dial, "red", true);
    return;
  }
  SetChild(dial, "red", false);
  if (TimeUtil::GetCurrentTime() >
      TimeUtil::GetTomorrowBegin(PlayerLocalData::ModifFreeDialTime(0))) {
    PlayerLocalData::ResetFreeDialTime();
    SetChild(dial, "red", true);
  }
}

// True as soon as one task stage or one score reward can be claimed. Without a loaded record or
// the task tables the answer is false.
bool MainPanel::isAchieve() {
  if (!PlayerLocalData::Loaded()) return false;
  const PlayerData& r = PlayerLocalData::Record();
  int crowns = 0;
  for (int c : r.LevelCrown) crowns += c;
  // Matched to the task table by position, so the table's first four rows must be crowns,
  // revivals, watched videos and collected gems, in this order.
  const int values[4] = {crowns, r.ReviveCount, r.WatchVideoCount, r.CollectDiamond};
  DataManager* tables = DataManager::Instance();
  if (!tables) return false;
  for (size_t i = 0; i < tables->taskDatas.size() && i < 4; ++i) {
    const TaskData& t = tables->taskDatas[i];
    const int stage = i < r.TaskScoreGetCount.size() ? r.TaskScoreGetCount[i] : 0;
    // The target rises with each stage already claimed: with a first score of 10, a step of 20 and
    // 2 claimed stages it is 10 + 20 * 2 = 50.
    if (values[i] >= t.FirstScore + t.AddUpScore * stage) return true;
  }
  for (size_t i = 0; i < tables->taskRewardDatas.size(); ++i) {
    // TaskRewardGetCount holds the indexes of claimed rewards, not a number of them, hence the
    // search.
    const bool claimed = std::find(r.TaskRewardGetCount.begin(), r.TaskRewardGetCount.end(),
                                   static_cast<int>(i)) != r.TaskRewardGetCount.end();
    // The comparison is strict and the threshold grows by 50 a reward: the first needs a score of
    // at least 51, the second at least 101.
    if (r.TaskScoreCount > 50 * static_cast<int>(i + 1) && !claimed) return true;
  }
  return false;
}

void MainPanel::showAchieveRed() {
  SetChild(AchieveBtn.get(), "red", isAchieve());
}

void MainPanel::playDialAnim() {
  static std::mt19937 rng(std::random_device{}());
  // Draws from 1 to 3 until the number differs from the last one, so no animation plays twice in a
  // row.
  int next = dialAnimIndex;
  while (next == dialAnimIndex) next = std::uniform_int_distribution<int>(1, 3)(rng);
  dialAnimIndex = next;
  if (eng::AnimationPlayer* anim = dialAnim.get())
    anim->SetAnimation(0, std::to_string(next), false);
  eng::Handle<MainPanel> self(this);
  // Each call schedules the next, and the chain ends when the panel is gone. Awake starts it once;
  // another call from elsewhere would run a second chain beside it.
  eng::TweenManager::Default().DelayedCall(5.0f, [self] {
    if (MainPanel* p = self.get()) p->playDialAnim();
  });
}

void MainPanel::onGuideBtnClick() {
  Tap();
  eng::Handle<MainPanel> self(this);
  MenuServices::ShowRewardAd("video_get_guide_mainPanel", "", [self](bool ok) {
    if (!ok) return;
    // The ad's callback only queues the work. The handle is resolved inside the queued function
    // because the panel may be destroyed between the two.
    eng::MainThreadQueue::Shared().Post([self] {
      MainPanel* p = self.get();
      if (!p) return;
      PlayerLocalData::ModifWatchVideoCount(1);
      if (eng::Button* b = p->GuideBtn.get()) b->interactable = false;
      Gm()->OpenGuide = true;
      OpenGuideOnLine();
      Post(MainSceneEvent::achieveHide, p);
    });
  });
}

void MainPanel::onAutoBtnCiick() {
  GameManager* gm = Gm();
  gm->IsAuto = !gm->IsAuto;
  // The label names what the next tap will do, so switching auto play off shows the text for
  // turning it on. Switching it on also opens the guide on the line.
  if (!gm->IsAuto) {
    if (eng::Text* t = autoText.get()) t->text = UiText::Get("main.auto_on");
    return;
  }
  if (eng::Text* t = autoText.get()) t->text = UiText::Get("main.auto_off");
  gm->OpenGuide = true;
  OpenGuideOnLine();
}

// ---------------------------------------------------------------------------------------------
// Per frame: the network probe while the download button shows, the download watch

void MainPanel::Update() {
  DownloadManager::Sweep();
  // While the download button shows, a new probe starts as soon as the previous one is done, so at
  // most one is in flight.
  if (Active(loadBtn) && web_ && (!probe_ || probe_->isDone()))
    probe_ = NetworkTool::CheckInternetConnection(*web_);
  auto& tasks = DownloadManager::TaskMap();
  if (!tasks.empty()) {
    auto& [name, downloader] = *tasks.begin();
    if (downloader->hasError()) {
      // Copied because name refers to the key inside the map: onDownNetError unregisters the task
      // and still uses the name afterwards for its event.
      const std::string task = name;
      onDownNetError(ErrorCode::DownloadContentEmpty, " 网络错误 ", task);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The unlock box

void MainPanel::ShowUnlockNode() {
  Show(UnlockNode, true);
  Ui()->HidePanel(UIType::USERDATAPANEL, true);
  Gm()->IsUnlockLeveling = true;
  SetText(UnlockNode.get(), "Box/title",
          UiText::Format("main.unlock_title", {LevelName(Gm()->curLevelID)}));
  // Brings the box's gem and life figures up to date with the record as it opens.
  WriteCounters();
}

// Also serves as the last step of both unlock paths, which must record the unlock first: the
// IsLocked test here then switches the start button to its open look.
void MainPanel::onCloseUnlockNodeClick() {
  Tap();
  Show(UnlockNode, false);
  GameManager* gm = Gm();
  gm->IsUnlockLeveling = false;
  Ui()->ShowPanel(UIType::USERDATAPANEL, true);
  if (!IsLocked(gm->curLevelID)) {
    eng::GameObject* start = StartBtn.get();
    SetChild(start, "btn", true);
    SetChild(start, "Image", false);
    SetText(start, "Text", UiText::Get("main.start"));
  }
  Ui()->ShowPanel(UIType::USERDATAPANEL, true);
  // If the box was opened over the waiting look, closing it returns to the menu through
  // CloseHandNode, which also removes the level from UnlockLevels.
  if (waiting()) CloseHandNode();
}

// The quieter way to close: no tap sound, no change to the start button, and the user data bar
// returns only if the menu node is showing.
void MainPanel::CloseUnlockNode() {
  Show(UnlockNode, false);
  Gm()->IsUnlockLeveling = false;
  if (Active(MainNode)) Ui()->ShowPanel(UIType::USERDATAPANEL, true);
}

// A locked level shows the start button whether or not its content is present, so the choice
// between start and download has to be made once the lock is gone.
void MainPanel::StartOrDownloadAfterUnlock() {
  if (HasContent(Gm()->curLevelID)) {
    Show(StartBtn, true);
    Show(loadBtn, false);
  } else {
    Show(StartBtn, false);
    IdleDownloadLook();
  }
}

void MainPanel::onGemUnlockLevelClick() {
  Tap();
  const int level = Gm()->curLevelID;
  {
    RecordTransaction tx;
    // When the gems do not cover the price nothing is unlocked or committed, and the box stays
    // open behind the tip.
    if (!tx.Spend(&PlayerData::Diamond, kUnlockPrice)) {
      Tip(UiText::Get("tip.lack_of_gems"));
      return;
    }
    // Recorded between the spend and the commit, so the price and the unlocked level belong to one
    // transaction. The block ends that transaction before the UI calls below read the record.
    PlayerLocalData::ModifUnlockLevel(level);
    tx.Commit();
  }
  onCloseUnlockNodeClick();
  SetChild(StartBtn.get(), "btn", true);
  SetChild(StartBtn.get(), "Image", false);
  StartOrDownloadAfterUnlock();
  showAchieveRed();
  Post(MainSceneEvent::MainRefresh, this);
}

// Opens the level through UnlockLevels instead of the record, so unlike a gem unlock it is not
// stored there.
void MainPanel::onWatchUnlockLevelClick() {
  Tap();
  eng::Handle<MainPanel> self(this);
  MenuServices::ShowRewardAd("video_get_Diamond_SucceedPanel", "", [self](bool ok) {
    if (!ok) return;
    eng::MainThreadQueue::Shared().Post([self] {
      MainPanel* p = self.get();
      if (!p) return;
      MenuServices::Event("video_get_unlockLevel_mainPanel", "");
      PlayerLocalData::ModifWatchVideoCount(1);
      GameManager* gm = Gm();
      const int level = gm->curLevelID;
      // Kept free of duplicates. The level is added before onCloseUnlockNodeClick, whose IsLocked
      // test must already find it.
      if (std::find(gm->UnlockLevels.begin(), gm->UnlockLevels.end(), level) ==
          gm->UnlockLevels.end()) {
        gm->UnlockLevels.push_back(level);
        p->showAchieveRed();
      }
      p->onCloseUnlockNodeClick();
      p->SetChild(p->StartBtn.get(), "btn", true);
      p->SetChild(p->StartBtn.get(), "Image", false);
      p->StartOrDownloadAfterUnlock();
      Post(MainSceneEvent::achieveHide, p);
      Post(MainSceneEvent::MainRefresh, p);
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Level content download

void MainPanel::onLoadSceneClick() {
  // The shipped packages need no network.
  if (!NetworkTool::INTERNET_CONNECTION && !GameConfig::contentIsLocal()) {
    Tip(UiText::Get("tip.check_network"));
    return;
  }
  const std::string task = TaskName(Gm()->curLevelID);
  // Refuses a level without a task name, a download already registered, and a tap while the icon
  // is hidden, so one level cannot be downloaded twice at once.
  if (task.empty() || DownloadManager::TaskMap().count(task) || !Active(loadIcon)) return;
  Show(loadIcon, false);
  ShowC(loadText, true);
  const std::string savePath = GameConfig::saveDataURL() + task;
  // The download can outlive the panel, so its three callbacks hold a handle and do nothing once
  // the panel is destroyed.
  eng::Handle<MainPanel> self(this);
  auto downloader = std::make_unique<Downloader>(
      task, LevelUrl(task), savePath,
      [self](const std::string& msg, const std::string& name) {
        if (MainPanel* p = self.get()) p->onDownComplete(msg, name);
      },
      [self](float prg, int64_t cur, int64_t total, const std::string& name) {
        if (MainPanel* p = self.get()) p->onDownProgress(prg, cur, total, name);
      },
      [self](ErrorCode code, const std::string& msg, const std::string& name) {
        if (MainPanel* p = self.get()) p->onDownError(code, msg, name);
      });
  downloader->expectedSize = DownloadManager::BundleLength(Gm()->bundleLength, task);
  Downloader* started = downloader.get();
  // Registered before the timer and before Start: onDownTimeout looks up the serial in this map,
  // and the end of the download unregisters the task from it.
  DownloadManager::TaskMap()[task] = std::move(downloader);
  // Sent first: a temporary file that is already whole completes inside Start.
  MenuServices::Event("download_level_click", task);
  onDownTimeout(task);
  started->Start(*web_, kDownloadTimeout);
  // The task is missing here if it already ended inside Start; writing a share then would
  // overwrite the look its handler has just set.
  if (DownloadManager::TaskMap().count(task)) ShowDownloadShare(task);
}

void MainPanel::onDownComplete(const std::string& msg, const std::string& taskName) {
  eng::log::Info("下载完成:{}", taskName);
  DownloadManager::Unregister(taskName);
  // The player may have moved to another level during the download; then the task is only
  // unregistered and reported, and the buttons are left alone.
  if (TaskName(Gm()->curLevelID) == taskName) {
    Show(loadBtn, false);
    Show(StartBtn, true);
    RefreshMainControl();
    Post(MainSceneEvent::MainRefresh, this);
  }
  MenuServices::Event("download_level_complete", taskName);
}

void MainPanel::onDownProgress(float, int64_t currLength, int64_t totalLength,
                               const std::string& taskName) {
  // Progress is dropped during the short pause after a focus move, and while the total is unknown,
  // which would otherwise be a division by zero.
  if (DownProgressPause || totalLength <= 0) return;
  if (TaskName(Gm()->curLevelID) != taskName) return;
  if (eng::Text* t = loadText.get())
    t->text = std::to_string(static_cast<int64_t>(
                  std::floor(double(currLength) / double(totalLength) * 100.0))) +
              "%";
}

void MainPanel::onDownError(ErrorCode code, const std::string& msg, const std::string& taskName) {
  eng::log::Info("下载失败:{} , {}", msg, taskName);
  // The task is unregistered first, since onLoadSceneClick refuses one that is still in the map.
  // If it has already gone, the failure is only logged and reported, without a tip.
  if (DownloadManager::TaskMap().count(taskName)) {
    DownloadManager::Unregister(taskName);
    if (TaskName(Gm()->curLevelID) == taskName) {
      IdleDownloadLook();
      // The button is back to its icon: say why, so a tap on it is the player's choice.
      Tip(UiText::Get(kDownloadStopped));
    }
  }
  MenuServices::Event("download_level_fail", taskName);
}

// Reached from Update when a downloader reports an error, not from the downloader's own callback.
// It cleans up as onDownError does but reports a different event.
void MainPanel::onDownNetError(ErrorCode code, const std::string& msg,
                               const std::string& taskName) {
  eng::log::Info("下载失败:{} , {}", msg, taskName);
  if (DownloadManager::TaskMap().count(taskName)) {
    DownloadManager::Unregister(taskName);
    if (TaskName(Gm()->curLevelID) == taskName) {
      IdleDownloadLook();
      Tip(UiText::Get(kDownloadStopped));
    }
  }
  MenuServices::Event("download_level_networkError", taskName);
}

void MainPanel::onDownTimeout(const std::string& taskName) {
  // The timer belongs to the download it was started for: a later download of the same level
  // gets its own.
  auto it = DownloadManager::TaskMap().find(taskName);
  // Comparing serials tells this download from a later one under the same task name, which would
  // otherwise be stopped by the older timer. 0 stands for a task that is not registered.
  const uint64_t owner = it == DownloadManager::TaskMap().end() ? 0 : it->second->serial();
  eng::Handle<MainPanel> self(this);
  eng::TweenManager::Default().DelayedCall(
      static_cast<float>(kDownloadTimeout), [self, taskName, owner] {
        MainPanel* p = self.get();
        if (!p) return;
        auto now = DownloadManager::TaskMap().find(taskName);
        const bool same = now != DownloadManager::TaskMap().end() && now->second->serial() == owner;
        if (same) {
          p->onDownError(ErrorCode::DownloadContentEmpty, " 下载超时 ", taskName);
        } else {
          // That download has ended; the screen shows the level as it is now.
          eng::log::Info("下载失败:{} , {}", " 下载超时 ", taskName);
          MenuServices::Event("download_level_fail", taskName);
        }
        MenuServices::Event("download_level_timeout", taskName);
      });
}

void MainPanel::cancleDownProgressPause() {
  DownProgressPause = false;
}

}  // namespace vireon
