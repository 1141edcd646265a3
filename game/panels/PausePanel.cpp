/*
 * Shows the state FocusPause holds and passes the player's choices back to it. Awake installs two
 * callbacks there, one that shows the menu and one that tests a press against the corner button,
 * while Update polls the same state every frame for the button and the count-in. Resume only tells
 * FocusPause; Restart and Home reset it first, then set GameManager's flags and change the scene.
 */
#include "game/panels/PausePanel.h"

#include <string>

#include "engine/core/SceneFormat.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameConfig.h"
#include "game/core/TimeUtil.h"
#include "game/core/UiText.h"
#include "game/level/FocusPause.h"
#include "game/level/GameManager.h"
#include "game/mymusic/MySongs.h"
#include "game/panels/PanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

eng::Handle<PausePanel>& Live() {
  static eng::Handle<PausePanel> live;
  return live;
}

// Touches the object only when its state differs, so Update can call this every frame without
// repeated SetActive calls.
void Show(const eng::Handle<eng::GameObject>& h, bool on) {
  if (eng::GameObject* g = h.get(); g && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

void PausePanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("PauseBtn", PauseBtn)("Menu", Menu)("Count", Count);
}

PausePanel* PausePanel::Current() {
  return Live().get();
}

PausePanel* PausePanel::Install() {
  // A live panel is returned as it is, so repeated calls make no second copy.
  if (PausePanel* p = Current()) return p;
  const std::string path = "UIPanel/PausePanel/PausePanel";
  if (!eng::Resources::Shared().Exists(path)) {
    eng::log::Warn("PausePanel: no template at {}", path);
    return nullptr;
  }
  UIManager* ui = UIManager::Instance();
  eng::GameObject* tpl = eng::LoadPrefab(ui->world(), path);
  if (!tpl) return nullptr;
  eng::GameObject* copy = ui->world().Instantiate(*tpl, ui->transform());
  PausePanel* p = copy->GetComponent<PausePanel>();
  if (!p) {
    eng::log::Error("PausePanel: the template {} carries no PausePanel", path);
    // A copy without the component can't be driven by anything here, so it is removed instead of
    // staying under the manager.
    ui->world().DestroyImmediate(copy);
    return nullptr;
  }
  copy->SetActive(true);
  return p;
}

void PausePanel::Awake() {
  Live() = this;
  RegisterHandler("onResumeBtnClick", [this] { onResumeBtnClick(); });
  RegisterHandler("onRestartBtnClick", [this] { onRestartBtnClick(); });
  RegisterHandler("onHomeBtnClick", [this] { onHomeBtnClick(); });
  // The pause itself is FocusPause's: it holds the run before anything sees the press.
  RegisterHandler("onPauseBtnClick", [] {});
  // Both callbacks are stored in FocusPause, outside this object, so they hold a handle and do
  // nothing, or answer false, once the panel is gone.
  eng::Handle<PausePanel> self(this);
  FocusPause::SetMenu([self](bool shown) {
    if (PausePanel* p = self.get()) Show(p->Menu, shown);
  });
  FocusPause::SetPauseButton([self](glm::vec2 screen) {
    PausePanel* p = self.get();
    return p && p->OnPauseButton(screen);
  });
  Show(Menu, false);
  Show(Count, false);
  Show(PauseBtn, false);
}

void PausePanel::OnDestroy() {
  // Only the panel that is current clears the callbacks; if another has since taken its place in
  // Live, the hooks belong to that one and must stay.
  if (Live().get() == this) {
    Live() = nullptr;
    FocusPause::SetMenu(nullptr);
    FocusPause::SetPauseButton(nullptr);
  }
}

// Tells FocusPause whether a press lands on the corner button. A missing or hidden button answers
// false. The rectangle is x, y, width, height with the far edges left out: for (10, 20, 50, 40) x
// counts from 10 up to but not including 60.
bool PausePanel::OnPauseButton(glm::vec2 screen) const {
  eng::GameObject* btn = PauseBtn.get();
  if (!btn || !btn->activeInHierarchy()) return false;
  auto* rt = btn->GetComponent<eng::RectTransform>();
  if (!rt) return false;
  const glm::vec4 r = eng::UiSystem::ScreenRect(*rt);
  return screen.x >= r.x && screen.x < r.x + r.z && screen.y >= r.y && screen.y < r.y + r.w;
}

void PausePanel::Update() {
  const bool live = FocusPause::RunIsLive();
  Show(PauseBtn, live && !FocusPause::paused());
  const int count = FocusPause::countIn();
  Show(Count, count > 0);
  // The pop starts only when the number changes, not on each frame it is shown.
  if (count > 0 && count != shownCount_) {
    if (eng::GameObject* c = Count.get()) {
      if (auto* t = c->GetComponent<eng::Text>()) t->text = std::to_string(count);
      // Each count lands with a small pop, in time with the beat.
      eng::Transform* t = &c->transform();
      eng::Handle<eng::Transform> h(t);
      // Starts at 1.4 and shrinks to 1 over 0.6 of countSeconds: with 0.5 s per count the pop
      // takes 0.3 s and ends before the next number.
      t->SetLocalScale(glm::vec3(1.4f));
      // The run is held (time scale 0): the pop steps in real time.
      eng::TweenManager::Default()
          .To([h] { return h.get() ? h->localScale() : glm::vec3(1.0f); },
              [h](glm::vec3 v) {
                if (eng::Transform* x = h.get()) x->SetLocalScale(v);
              },
              glm::vec3(1.0f), FocusPause::countSeconds() * 0.6f)
          .SetUpdate(true)
          .SetTarget(t);
    }
  }
  // Stored even at 0, so that the next count-in pops again on its first number.
  shownCount_ = count;
  // Over every panel while anything of it shows.
  if (live || FocusPause::paused()) PanelKit::DrawOnTop(*transform());
}

void PausePanel::onResumeBtnClick() {
  PanelKit::Tap();
  FocusPause::Resume();
}

void PausePanel::onRestartBtnClick() {
  PanelKit::Tap();
  GameManager* gm = GameManager::Instance();
  const int level = gm->curLevelID;
  const std::string scene = MySongs::SceneName(level);
  // Checked before any energy is taken, so a level without a scene costs nothing and leaves the
  // run held.
  if (scene.empty()) return;
  // A restart costs energy as a retry does; without it the run stays held and says why.
  const int64_t now = TimeUtil::GetCurrentTime();
  // Energy is charged only once the unlimited period is over: with its end at 1500, a restart at
  // 1499 is free and one at 1500 costs 1. Passing 0 reads a value without changing it. Without
  // loaded records nothing is charged.
  if (PlayerLocalData::Loaded() && now >= PlayerLocalData::ModifInfinitePowerTime(0)) {
    if (PlayerLocalData::ModifPower(0) <= 0) {
      if (TipsEff* t = TipsEff::Instance()) t->ShowTipsPanel(UiText::Get("tip.lack_of_cube"));
      return;
    }
    PlayerLocalData::ModifPower(-1);
    PlayerLocalData::ModifReducePowerTime(now);
  }
  // Comes after the energy check, because a refused restart must leave the pause in place.
  FocusPause::Reset();
  gm->IsRevive = false;
  gm->IsRestart = true;
  gm->PreloadLoadingScene(scene);
  if (UIManager* m = UIManager::Instance())
    m->ShowPanel(UIType::MAINPANEL, true, UIType::MAINPANEL);
}

// Leaves the run without touching energy. All three run flags are cleared, so that neither a
// revive, a restart nor the guide carries over into the main scene.
void PausePanel::onHomeBtnClick() {
  PanelKit::Tap();
  FocusPause::Reset();
  GameManager* gm = GameManager::Instance();
  gm->IsRevive = false;
  gm->IsRestart = false;
  gm->OpenGuide = false;
  if (UIManager* m = UIManager::Instance())
    m->ShowPanel(UIType::MAINPANEL, true, UIType::MAINPANEL);
  if (eng::SceneManager* scenes = eng::SceneManager::Current())
    if (auto op = scenes->LoadSceneAsync("Main")) op->allowSceneActivation = true;
}

}  // namespace vireon
