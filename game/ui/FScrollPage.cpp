/*
 * Runs a carousel of level pages that follows the finger, glides briefly on release and then snaps
 * the nearest page to the centre. Init lays the pages out around the middle and fills ScollList,
 * which the later steps work from. A drag goes from FingerDown through Update and ApplyStep to
 * FingerUp, whose Release coroutine ends in MoveToItemID and Snap. Snap is where a choice takes
 * effect: it updates the session, the record and the Start button. The pages' real positions
 * change during a drag while lastpostion does not, so it has to be refreshed before a new snap
 * measures from it.
 */
#include "game/ui/FScrollPage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/mymusic/MySongs.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/IFScrollItem.h"
#include "game/ui/MainScene.h"
#include "game/ui/ScenePage.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"

namespace vireon {
namespace {

// IFScrollItem is an interface beside the component base, so the components are tried one by one
// with a cast. Destroyed ones still in the list are passed over.
IFScrollItem* ItemOf(eng::GameObject& go) {
  for (auto& c : go.components())
    if (auto* i = dynamic_cast<IFScrollItem*>(c.get()); i && !c->isDestroyed()) return i;
  return nullptr;
}

// A page without a ScenePage, or one whose object is gone, counts as level 0.
int LevelOf(const FScollObject& o) {
  eng::RectTransform* rt = o.rectTransform.get();
  auto* sp = rt ? rt->GetComponent<ScenePage>() : nullptr;
  return sp ? sp->LevelId : 0;
}

void Post(MainSceneEvent e, eng::Component* sender) {
  EventManager<MainSceneEvent, bool>::PostNotification(e, sender, false);
}

void FadeGraphic(eng::Graphic* g, float alpha) {
  if (!g) return;
  // A fade still running on this graphic is ended first, or a fade-out and a fade-in would both
  // write its colour.
  eng::TweenManager::Default().Kill(g);
  // The tween holds a handle instead of the pointer, because a page can be destroyed while its
  // labels are still fading.
  eng::Handle<eng::Graphic> h(g);
  eng::TweenManager::Default()
      .ToAlpha([h] { return h.get() ? h->color : glm::vec4(0); },
               [h](glm::vec4 c) {
                 if (eng::Graphic* x = h.get()) x->color = c;
               },
               alpha, 0.25f)
      .SetTarget(g);
}

}  // namespace

void FScrollPage::Fields(eng::FieldList& f) {
  f("IsAutoInit", IsAutoInit)("Content", Content)("Margin", Margin)("ScrollSize", ScrollSize);
  f("SlideType", SlideType)("SlideCoefficient", SlideCoefficient)("PicthScale", PicthScale);
  f("NowItemID", NowItemID);
}

void FScrollPage::Awake() {
  // A zero size means one page fills the screen. This must be settled before Init, which spaces
  // and sizes the pages by it.
  if (ScrollSize == glm::vec2(0.0f)) ScrollSize = eng::UiSystem::ScreenSize();
  EventManager<MainSceneEvent, bool>::AddListener(
      MainSceneEvent::MainFristRefresh, this,
      [this](eng::Component*, bool) { ScrollFristRefresh(); });
  EventManager<MainSceneEvent, bool>::AddListener(
      MainSceneEvent::MainRefresh, this, [this](eng::Component*, bool) { ScrollRefresh(); });
}

void FScrollPage::OnEnable() {
  // The pages are built on the first enabling only; later ones just return to the current level's
  // page.
  if (!enabledOnce_) {
    enabledOnce_ = true;
    if (IsAutoInit) Init(NowItemID);
  }
  // The current page survives disabling: come back to the current level's page.
  const int level = UISession::Get().curLevelID();
  for (size_t i = 0; i < ScollList.size(); ++i)
    if (LevelOf(ScollList[i]) == level) {
      // Set before the snap starts, so Snap sees no change of page and does not call OnScrollPitch
      // for a mere return.
      NowItemID = static_cast<int>(i);
      MoveToItemID(static_cast<int>(i));
    }
}

// Eases from 0 to 1 with an overshoot: it passes 1 and peaks near 1.1 at about t = 0.58, then
// comes back. From t = 1 on, a is 0 and the result is exactly 1, so a snap lands on its target.
float FScrollPage::BackOut(float t) {
  if (t < 0) return 0;
  const float a = std::min(t, 1.0f) - 1.0f;
  return a * a * (2.70158f * a + 1.70158f) + 1.0f;
}

// A centred page has scale 1 + PicthScale, falling evenly to 1 at one page step from the centre
// and staying there. With PicthScale 0.2 and a step of 1000, a page 500 away gets 1.1. A step of
// zero or less gives 1 and avoids the division.
float FScrollPage::PageScale(float d) const {
  const float L =
      SlideType == FSlideType::Horizontal ? ScrollSize.x + Margin.x : ScrollSize.y + Margin.y;
  return PicthScale * (1.0f - std::min(L > 0 ? d / L : 1.0f, 1.0f)) + 1.0f;
}

void FScrollPage::ApplyScale(FScollObject& o) {
  eng::RectTransform* rt = o.rectTransform.get();
  if (!rt) return;
  // Init anchors the pages and the content at the middle, so the length of a page's anchored
  // position is its distance from the centre.
  const float s = PageScale(glm::length(rt->anchoredPosition()));
  rt->transform()->SetLocalScale({s, s, 0.0f});
}

// Matches the pages to the imported songs: removes those whose level no longer exists and copies a
// shipped page for each import without one. With 12 shipped levels and 2 imports, the pages for
// ids 12 and 13 are made here. Without a shipped page to copy, none are added.
void FScrollPage::AddImportPages() {
  eng::RectTransform* content = Content.get();
  if (!content) return;
  std::vector<int> have;
  eng::GameObject* model = nullptr;
  std::vector<eng::GameObject*> gone;  // pages past the imports left (one was removed)
  for (eng::Transform* child : content->transform()->children())
    if (auto* sp = child->gameObject().GetComponent<ScenePage>()) {
      have.push_back(sp->LevelId);
      if (sp->LevelId < GameConfig::LevelCount()) model = &child->gameObject();
      if (sp->LevelId >= MySongs::AllLevelCount()) gone.push_back(&child->gameObject());
    }
  // Destroyed after the loop, not inside it, so the child list does not change while it is walked.
  // It happens at once because Init reads the children right after this returns.
  for (eng::GameObject* page : gone) world().DestroyImmediate(page);
  // When the current level was past the end of the shortened list, the session moves to the last
  // one left.
  if (UISession::Get().curLevelID() >= MySongs::AllLevelCount())
    UISession::Get().SetCurLevelID(MySongs::AllLevelCount() - 1);
  if (!model) return;
  for (int id = GameConfig::LevelCount(); id < MySongs::AllLevelCount(); ++id) {
    if (std::find(have.begin(), have.end(), id) != have.end()) continue;
    eng::GameObject* page = eng::Instantiate(*model, content->transform());
    if (!page) continue;
    page->SetName("Page" + std::to_string(id));
    if (auto* sp = page->GetComponent<ScenePage>()) sp->LevelId = id;
    // The artist under the best: a copy of the percentage's label, smaller.
    if (eng::Transform* rate = page->transform().Find("lvProgress"))
      if (eng::GameObject* artist = eng::Instantiate(rate->gameObject(), &page->transform())) {
        artist->SetName("Artist");
        if (auto* rt = artist->GetComponent<eng::RectTransform>()) {
          rt->SetAnchoredPosition(rt->anchoredPosition() - glm::vec2(0, 56));
          rt->SetSizeDelta({420, 48});
        }
        if (auto* t = artist->GetComponent<eng::Text>()) t->fontSize = 32;
      }
  }
}

void FScrollPage::Rebuild() {
  const int level = UISession::Get().curLevelID();
  Init(NowItemID);
  for (size_t i = 0; i < ScollList.size(); ++i)
    if (LevelOf(ScollList[i]) == level) NowItemID = static_cast<int>(i);
  // A full refresh is needed, since a new page is a copy still showing its model's title, and
  // titles are written only when first is true.
  RefreshLabels(true);
}

void FScrollPage::Init(int) {
  ScollList.clear();
  AddImportPages();
  eng::RectTransform* content = Content.get();
  if (!content) return;
  // With the content centred at zero, a page's anchored position is measured from the middle; the
  // scale, the snap and the choice of nearest page all depend on that.
  content->SetAnchorMin({0.5f, 0.5f});
  content->SetAnchorMax({0.5f, 0.5f});
  content->SetPivot({0.5f, 0.5f});
  content->SetAnchoredPosition({0, 0});
  auto* self = GetComponent<eng::RectTransform>();
  const float ownHeight = self ? self->rect().w : ScrollSize.y;
  const auto children = content->transform()->children();
  for (size_t i = 0; i < children.size(); ++i) {
    eng::GameObject& page = children[i]->gameObject();
    if (IFScrollItem* item = ItemOf(page)) item->OnScrollInit(this, static_cast<int>(i));
    auto* rt = page.GetComponent<eng::RectTransform>();
    if (!rt) continue;
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(ScrollSize);
    // Pages 1000 wide with a margin of 0 stand at x = 0, 1000 and 2000. A vertical carousel runs
    // downward, hence the minus.
    const glm::vec2 at = SlideType == FSlideType::Horizontal
                             ? glm::vec2(i * (ScrollSize.x + Margin.x), 0)
                             : glm::vec2(0, -float(i) * (ScrollSize.y + Margin.y));
    rt->SetAnchoredPosition(at);
    FScollObject o;
    o.rectTransform = rt;
    o.countID = static_cast<int>(i);
    o.postion = o.lastpostion = at;
    if (eng::Transform* name = page.transform().Find("LevelName")) {
      o.levelName = name->gameObject().GetComponent<eng::Text>();
      if (auto* nrt = name->gameObject().GetComponent<eng::RectTransform>())
        nrt->SetAnchoredPosition({0, 0.25f * ownHeight});
    }
    if (eng::Transform* p = page.transform().Find("lvProgress"))
      o.lvProgress = p->gameObject().GetComponent<eng::Text>();
    ScollList.push_back(o);
    ApplyScale(ScollList.back());
  }
  initialized_ = true;
  if (!ScollList.empty()) {
    // The page it stood on may have gone with a removed import.
    const int remembered = std::min(NowItemID, static_cast<int>(ScollList.size()) - 1);
    // No page has this number, so the snap below counts as a change and the page gets its
    // OnScrollPitch even if it was current before.
    NowItemID = -1;
    MoveToItemID(remembered);
  }
}

// Fades the labels, the artist and up to three crowns, which are the first children of the level
// name. Missing ones are skipped.
void FScrollPage::FadeLabels(FScollObject& o, float alpha) {
  FadeGraphic(o.levelName.get(), alpha);
  FadeGraphic(o.lvProgress.get(), alpha);
  if (eng::RectTransform* rt = o.rectTransform.get())  // an imported song's artist
    if (eng::Transform* artist = rt->transform()->Find("Artist"))
      FadeGraphic(artist->gameObject().GetComponent<eng::Text>(), alpha);
  if (eng::Text* name = o.levelName.get())
    for (int j = 0; j < 3 && j < name->transform()->childCount(); ++j)
      FadeGraphic(name->transform()->GetChild(j)->gameObject().GetComponent<eng::Image>(), alpha);
}

void FScrollPage::StopSnap() {
  if (!snap_) return;
  StopCoroutine(snap_);
  snap_ = 0;
  // Start the next snap from where the pages stand, not from where the cut one began.
  for (auto& o : ScollList)
    if (eng::RectTransform* rt = o.rectTransform.get())
      o.lastpostion = o.postion = rt->anchoredPosition();
}

void FScrollPage::FingerDown() {
  // A second finger down during a drag changes nothing.
  if (isScroll) return;
  isScroll = true;
  StopSnap();
  // A new touch takes over from a glide in progress, which would otherwise go on moving the pages
  // and then start its own snap.
  if (release_) StopCoroutine(release_);
  release_ = 0;
  moveVector = {0, 0};
  Post(MainSceneEvent::StartBtnHide, this);
  for (auto& o : ScollList) FadeLabels(o, 0.0f);
}

void FScrollPage::FingerUp() {
  if (!isScroll) return;
  isScroll = false;
  release_ = StartCoroutine(Release());
}

// Moves every page by the same step, so their spacing holds, and rescales each for its new
// distance.
void FScrollPage::ApplyStep(glm::vec2 step) {
  if (ScollList.empty()) return;
  float dx = step.x * 2.5f, dy = step.y * 2.5f;
  eng::RectTransform* first = ScollList.front().rectTransform.get();
  const float firstX = first ? first->anchoredPosition().x : 0.0f;
  // The first page's position tells how far the whole row has moved. With three pages 1000 wide,
  // no further leftward step is taken once it is left of -2020, or rightward once it is right of
  // 20. Steps back towards the pages still pass.
  if (firstX < -20.0f - ScrollSize.x * float(ScollList.size() - 1) && dx < 0) dx = 0;
  if (firstX > 20.0f && dx > 0) dx = 0;
  if (dx * dx + dy * dy < 1e-10f) return;
  dx = std::clamp(dx, -60.0f, 60.0f);
  dy = std::clamp(dy, -60.0f, 60.0f);
  // The clamp comes before this factor, so one call can move the pages by more than 60. A
  // SlideCoefficient of 0.1 gives a gain of 2 plus the frame time, and a higher one makes the drag
  // slower.
  const float gain = 2.0f * (1.1f - SlideCoefficient) + eng::Time::deltaTime;
  for (auto& o : ScollList)
    if (eng::RectTransform* rt = o.rectTransform.get()) {
      rt->SetAnchoredPosition(rt->anchoredPosition() + glm::vec2(dx, dy) * gain);
      ApplyScale(o);
    }
}

void FScrollPage::Update() {
  if (isScroll) {
    const eng::Input& input = eng::Input::Main();
    if (input.touchCount() > 0) {
      // Screen y grows downward; the carousel's y grows upward.
      const glm::vec2 d = input.touchDelta();
      moveVector = {d.x, -d.y};
      glm::vec2 stepV;
      if (SlideType == FSlideType::Horizontal) {
        stepV = {moveVector.x, 0};
        moveVector.y = 0;
      } else {
        stepV = {0, moveVector.y};
        moveVector.x = 0;
      }
      // The halved value is stored back, so the glide in Release carries on at the speed of the
      // drag. A finger moving 8 pixels leaves 4 here. A finger resting in its last frame leaves 0,
      // and then there is no glide.
      moveVector.x = stepV.x * 0.5f;
      stepV.x = moveVector.x;
      ApplyStep(stepV);
    }
  }
  FollowBackdrop();
}

eng::Coroutine FScrollPage::Release() {
  const double start = eng::Time::time;
  const float fraction = std::clamp(SlideCoefficient * 0.15f + 0.1f, 0.0f, 1.0f);
  // Ends when the step has become small or after 0.35 seconds, whichever comes first. With a
  // SlideCoefficient of 0 each step is a tenth shorter, so a start of 4 falls below 0.5 after 20
  // steps.
  while (glm::length(moveVector) >= 0.5f && eng::Time::time - start < 0.35) {
    ApplyStep(moveVector);
    moveVector *= 1.0f - fraction;
    co_await eng::NextFrame{};
  }
  if (ScollList.empty()) co_return;
  int nearest = 0;
  float best = 1e30f;
  for (size_t i = 0; i < ScollList.size(); ++i) {
    eng::RectTransform* rt = ScollList[i].rectTransform.get();
    // A page whose transform is gone gets a distance that can never win. Of two equally near pages
    // the earlier one is taken.
    const float d = rt ? glm::length(rt->anchoredPosition()) : 1e30f;
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  // The drag and glide moved only the transforms. Snap measures from lastpostion, and StopSnap
  // refreshes it only when it cuts a running snap, so it is done here.
  for (auto& o : ScollList)
    if (eng::RectTransform* rt = o.rectTransform.get())
      o.lastpostion = o.postion = rt->anchoredPosition();
  release_ = 0;
  MoveToItemID(nearest);
}

void FScrollPage::MoveToItemID(int itemCount) {
  StopSnap();
  snap_ = StartCoroutine(Snap(itemCount));
}

// Slides the whole row until page k is centred, then makes its level the current one. A snap that
// is cut short or finds no such page changes neither the session nor the record.
eng::Coroutine FScrollPage::Snap(int k) {
  if (!initialized_) co_await eng::NextFrame{};
  auto it = std::find_if(ScollList.begin(), ScollList.end(),
                         [k](const FScollObject& o) { return o.countID == k; });
  if (it == ScollList.end()) {
    snap_ = 0;
    co_return;
  }
  // The shift that brings page k to the centre is applied to every page. If k stands at x = 2000,
  // m is -2000 and the page at 0 ends at -2000.
  const glm::vec2 m = glm::vec2(0.0f) - it->lastpostion;
  for (auto& o : ScollList) o.postion = o.lastpostion + m;
  float e = 0;
  while (e < 0.35f) {
    e += eng::Time::deltaTime;
    const float p = BackOut(e / 0.35f);
    for (auto& o : ScollList)
      if (eng::RectTransform* rt = o.rectTransform.get()) {
        rt->SetAnchoredPosition(o.lastpostion + m * p);
        ApplyScale(o);
      }
    // There is no wait after the last step, so the choice takes effect in the same frame in which
    // the pages land.
    if (e < 0.35f) co_await eng::NextFrame{};
  }
  for (auto& o : ScollList) o.lastpostion = o.postion;
  FScollObject& target = ScollList[size_t(it - ScollList.begin())];
  if (k != NowItemID)
    if (eng::RectTransform* rt = target.rectTransform.get())
      if (IFScrollItem* item = ItemOf(*rt->gameObject())) item->OnScrollPitch();
  NowItemID = k;
  UISession& session = UISession::Get();
  const int level = LevelOf(target);
  session.SetMainPanelLevel(level);
  // The record's current level names a shipped level; an import's id is this run's.
  if (PlayerLocalData::Loaded() && !MySongs::IsImported(level))
    PlayerLocalData::SetCurrentLevel(level);
  // Snapping back to the page already current does not start its audition again.
  if (level != session.curLevelID()) {
    session.SetCurLevelID(level);
    session.PlayAudition(level);
  }
  // Undoes the hiding done in FingerDown. Only the centred page's labels fade back in.
  Post(MainSceneEvent::StartBtnShow, this);
  FadeLabels(target, 1.0f);
  snap_ = 0;
  co_await eng::NextFrame{};
}

void FScrollPage::FollowBackdrop() {
  MainScene* scene = UISession::Get().mainScene();
  if (!scene || ScollList.empty() || ScrollSize.x == 0) return;
  eng::Transform* items = scene->sceneItems.get();
  eng::RectTransform* first = ScollList.front().rectTransform.get();
  if (!items || !first) return;
  // One page width of travel is 25 world units of backdrop. With pages 1000 wide and the third one
  // centred, the first stands at -2000 and the items at x = -50.
  const float x = first->anchoredPosition().x / ScrollSize.x * 25.0f;
  glm::vec3 lp = items->localPosition();
  if (x == lp.x) return;
  lp.x = x;
  // The parent moves before the loop reads the children's world positions, so the scales and the
  // nearest item fit the new place.
  items->SetLocalPosition(lp);
  int nearest = 0;
  float best = 1e30f;
  for (int i = 0; i < items->childCount(); ++i) {
    eng::Transform* child = items->GetChild(i);
    const float c = std::abs(child->position().x);
    if (c <= 25.0f) {
      // An item at the centre has full size, one 12.5 units away 0.875, and from 25 units on it
      // stays at 0.75.
      child->SetLocalScale(glm::vec3((25.0f - c) / 25.0f * 0.25f + 0.75f));
      if (c < best) {
        best = c;
        nearest = i;
      }
    } else {
      child->SetLocalScale(glm::vec3(0.75f));
    }
  }
  scene->UpdateBgColor(nearest);
}

void FScrollPage::ScrollFristRefresh() {
  // A song imported or removed since the carousel was built: its page comes or goes.
  if (initialized_ && static_cast<int>(ScollList.size()) != MySongs::AllLevelCount()) {
    Rebuild();
    return;
  }
  RefreshLabels(true);
}
void FScrollPage::ScrollRefresh() {
  RefreshLabels(false);
}

// Unlike a shipped level, an import is shown without an unlock or content check. Its best is
// looked up by digest and difficulty slot, and reads as zeros until the record is loaded.
void FScrollPage::RefreshImportLabels(FScollObject& o, const ImportedSong& song, int position,
                                      bool first, bool loaded) {
  const int slot = MySongs::DifficultySlot(song);
  const SongBest best = loaded ? PlayerLocalData::SongBestOf(song.digest) : SongBest{};
  const int rate = best.rate[size_t(slot)], crowns = best.crown[size_t(slot)];
  if (eng::Text* p = o.lvProgress.get()) {
    // The difficulty beside the best: the same song may stand here at two.
    p->text = std::to_string(rate) + "% (" + song.difficulty + ")";
    p->gameObject()->SetActive(true);
  }
  if (eng::RectTransform* rt = o.rectTransform.get())
    if (eng::Transform* artist = rt->transform()->Find("Artist"))
      if (auto* t = artist->gameObject().GetComponent<eng::Text>()) {
        t->text = song.artist;
        artist->gameObject().SetActive(!song.artist.empty());
      }
  eng::Text* title = o.levelName.get();
  if (!title) return;
  if (first) title->text = std::to_string(position + 1) + "." + song.title;
  for (int j = 0; j < 3 && j < title->transform()->childCount(); ++j) {
    eng::GameObject& crown = title->transform()->GetChild(j)->gameObject();
    crown.SetActive(true);
    if (auto* b = crown.GetComponent<eng::Button>()) b->interactable = j < crowns;
  }
}

void FScrollPage::RefreshLabels(bool first) {
  UISession& session = UISession::Get();
  const bool loaded = PlayerLocalData::Loaded();
  // The order of the tests keeps ModifNewPlayer from being called on a plain refresh or before the
  // record is loaded.
  if (first && loaded && !PlayerLocalData::ModifNewPlayer(true))
    session.PlayAudition(session.curLevelID());
  for (size_t i = 0; i < ScollList.size(); ++i) {
    FScollObject& o = ScollList[i];
    const int L = LevelOf(o);
    if (const ImportedSong* song = MySongs::Of(L)) {
      RefreshImportLabels(o, *song, static_cast<int>(i), first, loaded);
      continue;
    }
    if (L < 0 || L >= GameConfig::LevelCount()) continue;
    int rate = 0, crowns = 0;
    bool unlocked = false;
    if (loaded) {
      // The arguments are neutral ones, so these calls only read. A list with no entry for this
      // level counts as 0.
      const auto& rates = PlayerLocalData::ModifLevelRate(L, 0);
      const auto& crownList = PlayerLocalData::ModifLevelCrown(-1, -1);
      const auto& unlockedList = PlayerLocalData::ModifUnlockLevel(0);
      rate = size_t(L) < rates.size() ? rates[L] : 0;
      crowns = size_t(L) < crownList.size() ? crownList[L] : 0;
      unlocked = std::find(unlockedList.begin(), unlockedList.end(), L) != unlockedList.end();
    }
    // A level is open if either the record or the session lists it, so one unlocked only in the
    // session shows too.
    const auto& session_unlocked = session.UnlockLevels();
    unlocked = unlocked || std::find(session_unlocked.begin(), session_unlocked.end(), L) !=
                               session_unlocked.end();
    const std::string name(GameConfig::LevelNames[L]);
    const bool present =
        session.IsSceneBuiltIn(name) ||
        std::filesystem::exists(GameConfig::saveDataURL() + GameConfig::ContentFileName(L));
    // An unlocked level whose content is not at hand keeps its title but hides its percentage and
    // crowns.
    const bool show = unlocked && present;
    if (eng::Text* p = o.lvProgress.get()) {
      p->text = std::to_string(rate) + "%";
      p->gameObject()->SetActive(show);
    }
    eng::Text* title = o.levelName.get();
    if (!title) continue;
    if (first) title->text = std::to_string(i + 1) + "." + name;
    for (int j = 0; j < 3 && j < title->transform()->childCount(); ++j) {
      eng::GameObject& crown = title->transform()->GetChild(j)->gameObject();
      crown.SetActive(show);
      // With 2 crowns won, the first two buttons are interactable and the third is not.
      if (auto* b = crown.GetComponent<eng::Button>()) b->interactable = j < crowns;
    }
  }
}

}  // namespace vireon
