/*
 * Lists the skins, lets the player wear, preview or buy them, and shows the result on a live 3D
 * line behind a window in the panel. RefreshUI derives the whole look from the record and
 * previewId, so selecting and buying change those and then call it. ShowPreview(true) hides the
 * other panels and switches off the other cameras, and ShowPreview(false) puts them back, so every
 * way out has to reach the second call. Update fits the preview camera to the window each frame.
 * Closing runs through a short coroutine to leave time for the animation.
 */
#include "game/panels/SkinPanel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/SecureRandom.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/level/CameraFollow.h"
#include "game/panels/CounterHold.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;

bool Owns(const std::vector<int>& owned, int skin) {
  return std::find(owned.begin(), owned.end(), skin) != owned.end();
}
// A missing image or a list too short for the index leaves the sprite as it was.
void SetSprite(eng::Image* img, const std::vector<std::string>& sprites, size_t i) {
  if (img && i < sprites.size()) img->sprite = sprites[i];
}
}  // namespace

void SkinPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("page", page)("normalTitle", normalTitle)("specialTitle", specialTitle);
  f("titleImgs", titleImgs)("normalScroll", normalScroll)("specialScroll", specialScroll);
  f("normalItem", normalItem)("specialItem", specialItem)("unlockMask", unlockMask);
  f("closeBtn", closeBtn)("rawImage", rawImage);
}

void SkinPanel::Awake() {
  // The argument is copied into a string because atoi needs a terminated one and a string_view
  // need not be. Text that is not a number counts as 0.
  RegisterHandler("onSelectBtnClick", [this](std::string_view arg) {
    onSelectBtnClick(std::atoi(std::string(arg).c_str()));
  });
  RegisterHandler("onPageToggleClick", [this](std::string_view arg) {
    onPageToggleClick(std::atoi(std::string(arg).c_str()));
  });
  RegisterHandler("onBuyBtnClick", [this] { onBuyBtnClick(); });
  RegisterHandler("onWatchBtnClick", [this] { onWatchBtnClick(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  Kit::RegisterCounterButtons(*this, true, true, true);
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, this,
                                       [this](eng::Component*) { Kit::WriteCounters(*this); });
}

// Builds the preview scene once and reuses it on later shows. If the prefab fails to load,
// preview_ stays null and the next show tries again.
void SkinPanel::EnsurePreview() {
  if (preview_.get()) return;
  eng::GameObject* tpl = eng::LoadPrefab(world(), kPreviewScene);
  if (!tpl) {
    eng::log::Error("SkinPanel: no preview scene at {}", kPreviewScene);
    return;
  }
  eng::GameObject* root = world().Instantiate(*tpl, nullptr);
  // The preview outlives scene changes, so OnDestroy has to remove it.
  world().DontDestroyOnLoad(root);
  preview_ = root;
  if (auto* line = root->GetComponentInChildren<LineActing>(true)) lineActing = line;
  if (auto* cam = root->GetComponentInChildren<eng::Camera>(true)) previewCamera_ = cam;
}

void SkinPanel::Update() {
  // The demonstration line shows in the window only: the preview camera draws into the
  // window's part of the screen, its view magnified round the line's head.
  eng::Camera* cam = previewCamera_.get();
  eng::GameObject* window = rawImage.get();
  auto* rt = window ? window->GetComponent<eng::RectTransform>() : nullptr;
  if (!cam || !rt || !window->activeInHierarchy()) return;
  const glm::vec2 screen = eng::UiSystem::ScreenSize();
  const glm::vec4 r = eng::UiSystem::ScreenRect(*rt);
  // A window without a real size or a screen of size 0 is skipped, which keeps the divisions below
  // valid.
  if (r.z <= 1 || r.w <= 1 || screen.x <= 0 || screen.y <= 0) return;
  // Turns the window's pixels into shares of the screen and flips y, from measured down to
  // measured up. On a 1000 x 2000 screen, a window at (100, 400) sized 800 x 600 gives x 0.1, y
  // 0.5, width 0.8 and height 0.3.
  cam->rect = {r.x / screen.x, 1.0f - (r.y + r.w) / screen.y, r.z / screen.x, r.w / screen.y};
  // The window's centre stands in for the head when there is no line or it lies behind the camera.
  glm::vec2 head(cam->rect.x + cam->rect.z * 0.5f, cam->rect.y + cam->rect.w * 0.5f);
  if (LineActing* line = lineActing.get()) {
    eng::CameraState whole = cam->state();
    // The head is projected with the full view. Using last frame's magnified view would feed the
    // zoom back into its own calculation.
    whole.view = {0, 0, 1, 1};
    const glm::vec4 clip = whole.ProjectionMatrix(screen.x / screen.y) * whole.ViewMatrix() *
                           glm::vec4(line->transform()->position(), 1.0f);
    // Dividing by w gives -1 to 1, which is moved to 0 to 1: a head in the middle of the picture
    // becomes 0.5. A w of 0 or less is not in front of the camera and cannot be divided this way.
    if (clip.w > 0) head = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f;
  }
  // A smaller view means a larger picture. With a window 0.8 wide and a zoom of 3.5 the view is
  // about 0.23 wide, and the next line centres it on the head.
  const glm::vec2 size = glm::vec2(cam->rect.z, cam->rect.w) / kPreviewZoom;
  cam->view = {head.x - size.x * 0.5f, head.y - size.y * 0.5f, size.x, size.y};
}

// Showing and hiding are a pair: veiled_ and pausedCameras_ hold what the first changed until the
// second restores it.
void SkinPanel::ShowPreview(bool on) {
  if (on) {
    EnsurePreview();
    if (eng::GameObject* root = preview_.get()) root->SetActive(true);
    if (auto* follow = preview_.get() ? preview_->GetComponentInChildren<CameraFollow>() : nullptr)
      follow->Snap();
    // The panels under this one would show through the window onto the 3D view: they are
    // veiled (not closed) until it closes. The user-data bar stays on top.
    UIManager* m = veiled_.empty() ? UIManager::Instance() : nullptr;
    // The manager is left null while veiled_ still has entries. A second show without a hide
    // between would otherwise save the alpha of 0 set here as the value to restore.
    if (m)
      for (const auto& [type, handle] : m->panelDict) {
        UIBase* other = handle.get();
        if (!other || other == this || type == UIType::USERDATAPANEL) continue;
        eng::GameObject* go = other->gameObject();
        if (!go->activeSelf()) continue;
        auto* group = go->GetComponent<eng::CanvasGroup>();
        if (!group) group = go->AddComponent<eng::CanvasGroup>();
        // The old values are saved before they are overwritten; the group may have had its own
        // alpha or have let touches through.
        veiled_.push_back({go, group->alpha, group->blocksRaycasts});
        group->alpha = 0;
        group->blocksRaycasts = false;
      }
    // The preview camera draws while the panel shows; the others wait.
    eng::Camera* mine = previewCamera_.get();
    // Switching off the main camera can make another one main, so the loop goes on until the
    // preview camera is main or none is left. The limit of 16 keeps it from running forever.
    for (int guard = 0; guard < 16; ++guard) {
      eng::Camera* main = eng::Camera::main(&world());
      if (!main || main == mine) break;
      main->SetEnabled(false);
      pausedCameras_.emplace_back(main);
    }
    return;
  }
  // Panels and cameras destroyed in the meantime are skipped through their handles. With nothing
  // veiled or paused the lists are empty, so a repeated call restores nothing twice.
  if (eng::GameObject* root = preview_.get()) root->SetActive(false);
  for (const Veiled& v : veiled_)
    if (eng::GameObject* go = v.panel.get())
      if (auto* group = go->GetComponent<eng::CanvasGroup>()) {
        group->alpha = v.alpha;
        group->blocksRaycasts = v.blocks;
      }
  veiled_.clear();
  for (auto& c : pausedCameras_)
    if (eng::Camera* cam = c.get()) cam->SetEnabled(true);
  pausedCameras_.clear();
}

void SkinPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  ShowPreview(true);
  Kit::WriteCounters(*this);
}

void SkinPanel::OnHide(bool) {
  ShowPreview(false);
  gameObject()->SetActive(false);
}

// A panel destroyed while open must still give the other panels and cameras back.
void SkinPanel::OnDestroy() {
  ShowPreview(false);
  if (eng::GameObject* root = preview_.get()) eng::Destroy(root);
}

void SkinPanel::ScrollTo(eng::ScrollRect* scroll, eng::GameObject& item) {
  auto* rt = item.GetComponent<eng::RectTransform>();
  if (!scroll || !rt) return;
  const float y = rt->anchoredPosition().y;
  const std::string& name = item.name();
  // The position falls as the item lies further down. An item at y -410 gives b = -0.5 and a
  // scroll of 0.5; under the names skinFrame11 and skinFrame12 the same y gives about 0.18. Beyond
  // a b of 1 in size the result stays at 0.
  const float b =
      (name == "skinFrame11" || name == "skinFrame12") ? (y - 100) / 620 : (y + 100) / 620;
  scroll->SetNormalizedPosition({0.0f, std::max(0.0f, 1.0f - std::abs(b))});
}

void SkinPanel::RefreshUI() {
  if (!PlayerLocalData::Loaded()) return;
  if (UIManager* m = UIManager::Instance()) m->ShowPanel(UIType::USERDATAPANEL, true);
  const std::vector<int> owned = PlayerLocalData::ModifOwnSkins(-1);
  const int inUse = PlayerLocalData::ModifUseSkin(-1);
  // A preview takes precedence over the skin in use, both on the line and in the list's highlight.
  const int shown = previewId >= 0 ? previewId : inUse;
  if (LineActing* line = lineActing.get()) line->RefreshSkin(shown);
  bool lockedLeft = false;
  auto refresh = [&](std::vector<eng::Handle<SkinInfo>>& items, bool normal) {
    for (auto& h : items) {
      SkinInfo* info = h.get();
      if (!info) continue;
      eng::GameObject* item = info->gameObject();
      eng::GameObject* tag = Kit::At(item, "tag");
      eng::GameObject* lock = Kit::At(item, "lockImg");
      auto* tagImage = tag ? tag->GetComponent<eng::Image>() : nullptr;
      // An earlier refresh may have switched this image off for a preview, so it is switched on
      // again first.
      if (tagImage) tagImage->SetEnabled(true);
      const int s = info->SkinId;
      // What the window shows is marked in the list.
      Kit::SetActive(Kit::At(item, "highlight"), s == shown);
      const bool granted =
          std::find(std::begin(kGranted), std::end(kGranted), s) != std::end(kGranted);
      Kit::SetActive(item, granted || Owns(owned, s));
      // The order of the cases matters: a previewed skin is tested first. While a preview runs,
      // the skin in use falls through to the owned case and shows no tag.
      if (s == previewId) {
        // Previewed: locked, with the in-use frame kept but its mark off.
        Kit::SetActive(lock, true);
        Kit::SetActive(tag, true);
        if (tagImage) tagImage->SetEnabled(false);
        info->Useing = info->UnLocked = false;
      } else if (s == inUse && previewId < 0) {
        Kit::SetActive(lock, false);
        Kit::SetActive(tag, true);
        info->Useing = info->UnLocked = true;
        // The page follows the skin in use: a refresh without a preview turns to the page that
        // lists it.
        if (normal) {
          ScrollTo(normalScroll.get(), *item);
          pageNum = 0;
          SetSprite(normalTitle.get(), titleImgs, 0);
          SetSprite(specialTitle.get(), titleImgs, 1);
        } else {
          pageNum = 1;
          SetSprite(normalTitle.get(), titleImgs, 1);
          SetSprite(specialTitle.get(), titleImgs, 0);
          if (eng::Animator* a = page.get()) a->Play("special", 0, 1.0f);
        }
      } else if (Owns(owned, s)) {
        Kit::SetActive(lock, false);
        Kit::SetActive(tag, false);
        info->Useing = false;
        info->UnLocked = true;
      } else {
        Kit::SetActive(lock, true);
        Kit::SetActive(tag, false);
        info->Useing = info->UnLocked = false;
        if (normal) lockedLeft = true;
      }
    }
  };
  refresh(normalItem, true);
  Kit::SetInteractable(unlockMask.get(), lockedLeft, true);
  refresh(specialItem, false);
  // Comes after both lists, because either of them may have changed pageNum.
  if (pageNum == 0)
    if (eng::Animator* a = page.get()) a->Play("normal", 0, 1.0f);
}

// Relies on the UnLocked flag written by the last RefreshUI. An owned skin is saved as the one in
// use and ends the preview; a locked one is only previewed and nothing is saved.
void SkinPanel::onSelectBtnClick(int skinId) {
  SkinInfo* info = nullptr;
  for (auto* list : {&normalItem, &specialItem})
    for (auto& h : *list)
      if (h.get() && h->SkinId == skinId) info = h.get();
  if (!info) return;
  if (info->UnLocked) {
    previewId = -1;
    PlayerLocalData::ModifUseSkin(skinId);
  } else {
    previewId = skinId;
  }
  RefreshUI();
}

void SkinPanel::onPageToggleClick(int pagen) {
  if (pagen == pageNum) return;
  pageNum = pagen;
  // titleImgs 0 is the active look, so on page 1 the normal title takes sprite 1 and the special
  // title sprite 0.
  SetSprite(normalTitle.get(), titleImgs, pagen == 1 ? 1 : 0);
  SetSprite(specialTitle.get(), titleImgs, pagen == 1 ? 0 : 1);
  if (eng::Animator* a = page.get()) a->Play(pagen == 1 ? "special" : "normal");
}

// Draws evenly among the purchasable skins not yet owned, so a purchase never gives a duplicate.
void SkinPanel::onBuyBtnClick() {
  const std::vector<int> owned = PlayerLocalData::ModifOwnSkins(-1);
  std::vector<int> candidates;
  for (int s : kPurchasable)
    if (!Owns(owned, s)) candidates.push_back(s);
  const int gems = PlayerLocalData::ModifDiamond(0);
  if (candidates.empty() || gems < kPrice) {
    Kit::PlaySound("tap");
    Kit::Tip(candidates.empty() ? "Lack of skin" : "Lack of gems");
    return;
  }
  std::mt19937 gen(eng::SecureRandom::NextUInt32());
  // Both bounds are inclusive, hence size() - 1. The check for an empty list above keeps that from
  // wrapping round.
  const int skin = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(gen)];
  {
    RecordTransaction tx;
    // Payment, ownership and putting the skin on belong to one transaction; if the gems cannot be
    // spent, no skin is given.
    if (!tx.Spend(&PlayerData::Diamond, kPrice)) return;
    PlayerLocalData::ModifOwnSkins(skin);
    PlayerLocalData::ModifUseSkin(skin);
    tx.Commit();
  }
  // Ends the preview before the refresh, so the line shows the new skin.
  previewId = -1;
  RefreshUI();
  Kit::PlaySound("reward");
  eng::log::Info("SkinPanel: bought skin {} ({})", skin, GameConfig::Skins[skin]);
}

void SkinPanel::onWatchBtnClick() {
  eng::Handle<SkinPanel> self(this);
  PanelAds::ShowRewardAd(
      [self](bool ok) {
        SkinPanel* p = self.get();
        if (!ok || !p) return;
        RecordTransaction tx;
        PlayerLocalData::ModifWatchVideoCount(1);
        PlayerLocalData::ModifDiamond(kVideoGems);
        CounterHold::Hold(CounterHold::Currency::Diamond, kVideoGems, 1.2f);
        tx.Commit();
        Kit::FlyTo(*p, glm::vec3(0.0f), "diamond");
      },
      "video_getDiamont_skinPanel");
}

void SkinPanel::HidePanel() {
  Kit::PlaySound("tap");
  // Blocks a second press during the closing delay, which would start another CloseLater.
  Kit::SetInteractable(closeBtn.get(), false);
  if (eng::Animator* a = page.get(); a && a->HasState("hideAnim")) a->Play("hideAnim");
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
  StartCoroutine(CloseLater());
}

eng::Coroutine SkinPanel::CloseLater() {
  co_await eng::WaitSeconds{0.15f};
  // The panel object is kept for the next showing, so the preview is dropped and the close button
  // made usable again here.
  previewId = -1;
  Kit::SetInteractable(closeBtn.get(), true);
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::SKINPANEL, true);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::HideSkin, this, false);
}

}  // namespace vireon
