/*
 * Creates panels from their templates on first request, keeps them in panelDict, and shows or
 * hides them. Both ShowPanel forms run Create, then Hold; a request that RunGate refuses is parked
 * in held_, and Update replays it once the line has stopped. HidePanel undoes either state,
 * dropping a parked request as well as closing an active panel. Each Update also passes Escape to
 * OnBackKey, advances the focus, and hides energy counters lying under the user-data bar.
 */
#include "game/ui/UIManager.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneFormat.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/platform/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/level/FocusPause.h"
#include "game/level/RunGate.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UISession.h"

namespace vireon {

void UIManager::Awake() {
  ComponentSingleton<UIManager>::Awake();
  // Placed in the first scene, the manager and its panels outlive every scene load.
  if (Instance() == this && !transform()->parent()) world().DontDestroyOnLoad(gameObject());
  if (!GetComponent<eng::RectTransform>()) gameObject()->AddComponent<eng::RectTransform>();
  if (!GetComponent<eng::Canvas>()) gameObject()->AddComponent<eng::Canvas>();
  // The panels are laid out for a portrait screen: a wide window shows them between pillars.
  GetComponent<eng::Canvas>()->fitInside = true;
  // Nothing of a panel (a carousel page waiting beside the screen) shows in the pillars.
  if (!GetComponent<eng::RectMask2D>()) gameObject()->AddComponent<eng::RectMask2D>();
  // Only the surviving instance becomes host, so a duplicate manager cannot take over the level
  // runtime's requests.
  if (Instance() == this) PanelRequests::SetHost(this);
  // While the line runs, Space and A turn it: the menu keys leave it alone (a held run's
  // pause panel takes them).
  focus_.SetBlocked([] { return FocusPause::RunIsLive() && !FocusPause::paused(); });
}

void UIManager::OnDestroy() {
  // A duplicate being destroyed is not the host, so it leaves the real manager registered.
  if (PanelRequests::host() == this) PanelRequests::SetHost(nullptr);
}

std::optional<bool> UIManager::Showing(UIType type) const {
  // No value means the panel was never created, which callers can tell apart from false, created
  // but inactive.
  if (!Panel(type)) return std::nullopt;
  return IsActive(type);
}

eng::Canvas* UIManager::canvas() const {
  return GetComponent<eng::Canvas>();
}

void UIManager::Update() {
  // Held panels come before the back key, so Escape in the same frame acts on what is now shown;
  // the counters come last, so they see this frame's shows and hides.
  if (!held_.empty() && !RunGate::LineMoving()) ShowHeld();
  if (eng::Input::Main().keyDown(eng::Key::Escape)) OnBackKey();
  focus_.Update(world(), eng::Input::Main());
  CoverEnergyCounters();
}

// Compares screen rectangles held as x, y, width (z) and height (w). The tests are strict, so
// touching edges do not count: with the pill at x 100 and width 80, a counter at x 170 overlaps
// horizontally, one at x 180 does not.
void UIManager::CoverEnergyCounters() {
  eng::GameObject* bar = GetUiBase(UIType::USERDATAPANEL);
  const bool barUp = bar && bar->activeSelf();
  eng::Transform* pill = barUp ? bar->transform().Find("powerBar") : nullptr;
  auto* pillRect = pill ? pill->gameObject().GetComponent<eng::RectTransform>() : nullptr;
  const glm::vec4 b = pillRect ? eng::UiSystem::ScreenRect(*pillRect) : glm::vec4(0);
  for (auto& [type, counters] : energyCounters_)
    for (auto& h : counters) {
      eng::Transform* c = h.get();
      if (!c) continue;
      auto* rt = c->gameObject().GetComponent<eng::RectTransform>();
      const glm::vec4 r = rt ? eng::UiSystem::ScreenRect(*rt) : glm::vec4(0);
      // The bar draws the energy where a panel keeps its own counter: one shows, not two.
      const bool covered = pillRect && c->gameObject().activeInHierarchy() && r.x < b.x + b.z &&
                           b.x < r.x + r.z && r.y < b.y + b.w && b.y < r.y + r.w;
      auto* group = c->gameObject().GetComponent<eng::CanvasGroup>();
      // A counter gets a CanvasGroup only when first covered. From then on the group stays and its
      // alpha is rewritten every frame, so other code cannot fade a counter through it.
      if (!group && !covered) continue;
      if (!group) group = c->gameObject().AddComponent<eng::CanvasGroup>();
      group->alpha = covered ? 0.0f : 1.0f;
    }
}

bool UIManager::Hold(const Held& held) {
  if (RunGate::MayShow(held.type)) return false;
  // One entry per type: a repeated request still returns true, but the first request's arguments
  // are the ones replayed.
  const bool already =
      std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.type == held.type; });
  if (!already) {
    held_.push_back(held);
    eng::log::Info("panel {} waits until the line stops", UInames[static_cast<int>(held.type)]);
  }
  return true;
}

void UIManager::ShowHeld() {
  std::vector<Held> due;
  // ShowPanel can call Hold again and push into held_ if the gate refuses once more; swapping the
  // list out first keeps this loop's iterators valid.
  due.swap(held_);
  for (const Held& h : due) {
    if (h.withLast)
      ShowPanel(h.type, h.resetGame, h.last);
    else
      ShowPanel(h.type, h.aimation);
  }
}

std::vector<UIType> UIManager::Waiting() const {
  std::vector<UIType> out;
  for (const Held& h : held_) out.push_back(h.type);
  return out;
}

UIBase* UIManager::Panel(UIType type) const {
  // Uses find because operator[] would insert an empty entry for a panel never created. A dead
  // handle also gives null, so Create builds that panel anew.
  auto it = panelDict.find(type);
  return it == panelDict.end() ? nullptr : it->second.get();
}

eng::GameObject* UIManager::GetUiBase(UIType type) const {
  UIBase* p = Panel(type);
  return p ? p->gameObject() : nullptr;
}

bool UIManager::IsActive(UIType type) const {
  eng::GameObject* go = GetUiBase(type);
  return go && go->activeSelf();
}

UIBase* UIManager::Create(UIType type, bool logShow) {
  if (UIBase* p = Panel(type)) return p;
  const int index = static_cast<int>(type);
  // The range check must precede the UInames lookup, which is indexed by the raw enum value.
  if (index < 0 || index >= kUITypeCount) return nullptr;
  const std::string name(UInames[index]);
  const std::string path = "UIPanel/" + name + "/" + name;
  if (logShow) eng::log::Info("显示:{}", path);
  if (!eng::Resources::Shared().Exists(path)) {
    // Panels arrive one by one; a missing one is reported once and the request ignored.
    if (missing_.insert(type).second) eng::log::Warn("UIManager: no panel template at {}", path);
    return nullptr;
  }
  eng::GameObject* tpl = eng::LoadPrefab(world(), path);
  if (!tpl) return nullptr;
  eng::GameObject* copy = world().Instantiate(*tpl, transform());
  UIBase* panel = copy->GetComponent<UIBase>();
  if (!panel) {
    eng::log::Error("UIManager: the template {} carries no panel component", path);
    // Nothing has been stored in panelDict yet, so a later request loads the template and logs the
    // error again, unlike a missing template, which is reported once.
    world().DestroyImmediate(copy);
    return nullptr;
  }
  panel->panelType = type;
  panelDict[type] = panel;
  // Its energy counters: "power" nodes with the number as second child.
  if (type != UIType::USERDATAPANEL) {
    // The lambda is a std::function captured by reference so that it can call itself; it searches
    // every depth below the panel's top object. The user-data bar is left out because its own
    // counter is the one that stays visible.
    std::function<void(eng::Transform&)> find = [&](eng::Transform& t) {
      for (eng::Transform* c : t.children()) {
        if (c->gameObject().name() == "power" && c->childCount() >= 2)
          energyCounters_[type].emplace_back(c);
        find(*c);
      }
    };
    find(copy->transform());
  }
  return panel;
}

void UIManager::KeepUserDataOnTop() {
  eng::GameObject* bar = GetUiBase(UIType::USERDATAPANEL);
  if (!bar) return;
  // The index is clamped to the last child: with 4 children the bar goes to 3, with 20 to 15,
  // leaving later positions to panels drawn above it.
  bar->transform().SetSiblingIndex(std::min(15, transform()->childCount() - 1));
  bar->transform().SetLocalScale(glm::vec3(1.0f));
}

bool UIManager::CameraDrawn(UIType type) {
  return type == UIType::REVIVEPANEL || type == UIType::DIALPANEL || type == UIType::SUCCEDPANEL;
}

void UIManager::SwitchCanvas(UIType type, UIBase* panel) {
  if (!CameraDrawn(type)) return;
  if (eng::Canvas* c = canvas()) c->SetCamera(panel->UICamera.get());
}

UIBase* UIManager::ShowPanel(UIType type, bool aimation) {
  UIBase* panel = Create(type, false);
  if (!panel) return nullptr;
  // Held after creation, so the caller gets a usable panel pointer although OnShow, curType and
  // the canvas camera are untouched until the replay.
  if (Hold({.type = type, .aimation = aimation})) return panel;
  if (type == UIType::MAINPANEL) panelStack.emplace_back(panel);
  panel->OnShow(aimation);
  panel->RefreshUI();
  KeepUserDataOnTop();
  curType = type;
  SwitchCanvas(type, panel);
  return panel;
}

UIBase* UIManager::ShowPanel(UIType type, bool resetGame, UIType lastPanelType) {
  UIBase* panel = Create(type, true);
  if (!panel) return nullptr;
  if (Hold({.type = type,
            .aimation = true,
            .withLast = true,
            .resetGame = resetGame,
            .last = lastPanelType}))
    return panel;
  // RefreshUI runs before LastPanelType and ResetGame are stored, so it sees the previous
  // showing's values, while OnShow sees the new ones.
  panel->RefreshUI();
  if (type == UIType::MAINPANEL) panelStack.emplace_back(panel);
  panel->LastPanelType = lastPanelType;
  panel->ResetGame = resetGame;
  panel->OnShow(true);
  KeepUserDataOnTop();
  SwitchCanvas(type, panel);
  curType = type;
  return panel;
}

void UIManager::HidePanel(UIType type, bool aimation) {
  // Must come before the IsActive test: a waiting panel is usually not active, and returning first
  // would let it appear after it was hidden.
  std::erase_if(held_, [type](const Held& h) { return h.type == type; });
  if (!IsActive(type)) return;
  UIBase* panel = Panel(type);
  if (type == UIType::MAINPANEL) {
    // Dead entries (a destroyed panel) are dropped rather than resumed.
    std::erase_if(panelStack, [](const eng::Handle<UIBase>& h) { return !h.get(); });
    // Each showing of the main panel pushed one entry, so each hide pops one. After two showings,
    // the first hide calls OnHide and then OnResume on the entry left below.
    if (panelStack.empty()) return;
    panelStack.back()->OnHide(aimation);
    panelStack.pop_back();
    if (!panelStack.empty()) panelStack.back()->OnResume();
    return;
  }
  // Takes back the panel camera that SwitchCanvas put on the shared canvas, so later panels are
  // not drawn through it.
  if (CameraDrawn(type))
    if (eng::Canvas* c = canvas()) c->SetCamera(nullptr);
  panel->OnHide(aimation);
}

namespace {
std::vector<std::function<bool()>>& BackKeyTakers() {
  // A function-local static exists from its first use, so takers can register before any manager
  // does.
  static std::vector<std::function<bool()>> takers;
  return takers;
}
}  // namespace

void UIManager::AddBackKeyTaker(std::function<bool()> taker) {
  BackKeyTakers().push_back(std::move(taker));
}

// Runs at most one action per press, by returning from the first rule that matches, so the order
// of the checks is the priority. IsActive being true proves Panel is non-null, which is why those
// results are used unchecked.
void UIManager::OnBackKey() {
  for (const auto& taker : BackKeyTakers())
    if (taker()) return;
  UISession& session = UISession::Get();
  auto post = [this] {
    EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
  };
  if (IsActive(UIType::EXITPANEL)) return HidePanel(UIType::EXITPANEL, true);
  if (IsActive(UIType::DIAMONDPANEL)) return HidePanel(UIType::DIAMONDPANEL, true);
  if (IsActive(UIType::POWERPANEL)) return HidePanel(UIType::POWERPANEL, true);
  if (IsActive(UIType::LIFEPANEL)) return HidePanel(UIType::LIFEPANEL, true);
  if (IsActive(UIType::MOREGAMEPANEL)) return Panel(UIType::MOREGAMEPANEL)->HidePanel();
  if (IsActive(UIType::ACHIECEPANEL)) {
    UIBase* p = Panel(UIType::ACHIECEPANEL);
    if (p->IsNodeShowing("mapDraw"))
      p->InvokeHandler("onBackBtnClick", "");
    else
      p->HidePanel();
    return;
  }
  if (IsActive(UIType::DIALPANEL) && !session.IsDialing()) {
    Panel(UIType::DIALPANEL)->HidePanel();
    post();
    return;
  }
  if (IsActive(UIType::SETPANEL)) {
    UIBase* p = Panel(UIType::SETPANEL);
    // With "moreNode" open, the first press only returns to the root part; the next one closes the
    // panel.
    if (!p->IsNodeShowing("moreNode")) {
      p->HidePanel();
    } else {
      p->Node("moreNode")->SetActive(false);
      if (eng::Transform* r = p->root.get()) r->gameObject().SetActive(true);
    }
    return;
  }
  if (IsActive(UIType::SKINPANEL)) {
    Panel(UIType::SKINPANEL)->HidePanel();
    post();
    return;
  }
  UIBase* main = Panel(UIType::MAINPANEL);
  if (session.IsUnlockLeveling()) {
    // No IsActive check has vouched for the main panel here, so it may be null.
    if (main) main->InvokeHandler("CloseUnlockNode", "");
    return;
  }
  if (IsActive(UIType::SIGNPANEL) || IsActive(UIType::NORICEPANEL) ||
      !IsActive(UIType::MAINPANEL) || session.IsRevive())
    return;
  // The check above returned unless the main panel is active, so main is non-null.
  if (!main->IsNodeShowing("HandNode")) {
    ShowPanel(UIType::EXITPANEL, false, curType);
  } else if (PlayerLocalData::Loaded() && !PlayerLocalData::ModifNewPlayer(true)) {
    main->InvokeHandler("CloseHandNode", "");
  }
}

}  // namespace vireon
