#include "game/ads/AppIcon.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/PlatformTool.h"
#include "game/ads/PromoManager.h"

namespace vireon {
namespace {

// Sprite names are unique across widgets: two widgets' first icons must not share one.
int NextSerial() {
  static int serial = 0;
  return ++serial;
}

eng::GameObject* ParentObject(eng::GameObject* go) {
  eng::Transform* p = go->transform().parent();
  return p ? &p->gameObject() : nullptr;
}

}  // namespace

void AppIcon::Fields(eng::FieldList& f) {
  f("nameText", nameText)("adImage", adImage)("newIconImage", newIconImage)("gifImage", gifImage)(
      "iconImage", iconImage)("isDefault", isDefault)("isBanner", isBanner)(
      "isShowName", isShowName)("isShowGif", isShowGif)("isShowAD", isShowAD)(
      "isShowNewIcon", isShowNewIcon)("isInitData", isInitData)("index", index);
}

float AppIcon::alpha() const {
  auto* g = gameObject()->GetComponent<eng::CanvasGroup>();
  return g ? g->alpha : 1.0f;
}

void AppIcon::SetAlpha(float a) {
  auto* g = gameObject()->GetComponent<eng::CanvasGroup>();
  if (!g) g = gameObject()->AddComponent<eng::CanvasGroup>();
  g->alpha = a;
}

void AppIcon::OnEnable() {
  // The first enable does the set-up and later ones do nothing. Repeating it would add a second
  // tap listener and hide a picture already on show.
  if (enabledOnce_) return;
  enabledOnce_ = true;
  // Transparent rather than inactive, so the object stays active in the hierarchy, which Current
  // requires before it accepts any picture.
  SetAlpha(0);
  if (auto* b = gameObject()->GetComponent<eng::Button>())
    b->AddListener([this] { LinkToAppStore(); });
  if (eng::Text* t = nameText.get()) t->gameObject()->SetActive(isShowName);
  if (eng::GameObject* g = adImage.get()) g->SetActive(isShowAD);
  if (eng::GameObject* g = newIconImage.get()) g->SetActive(isShowNewIcon);
  if (isInitData) Request();
}

void AppIcon::Request() {
  PromoManager* promo = PromoManager::Get();
  if (!promo) return;
  if (isDefault) index = promo->GetAppIndex();
  // The download may finish after the widget is destroyed. The callback therefore holds a handle,
  // which then yields null, instead of a bare pointer.
  eng::Handle<AppIcon> self(this);
  promo->DownloadAppData(index, [self](bool icon, bool gif, bool banner) {
    AppIcon* w = self.get();
    if (!w) return;
    if (icon) w->RefreshIcon();
    if (gif) w->RefreshGif();
    if (banner) w->RefreshBanner();
  });
}

void AppIcon::RereshData() {
  PromoManager* promo = PromoManager::Get();
  if (!promo) return;
  if (isDefault) index = promo->GetAppIndex();
  // Unlike Request, this copies the entry at once, so a tap already leads to the new app while its
  // pictures are still on their way. An index outside the list leaves curApp as it was.
  if (index >= 0 && index < static_cast<int>(promo->appList.size()))
    curApp = promo->appList[static_cast<size_t>(index)];
  eng::Handle<AppIcon> self(this);
  promo->DownloadAppData(index, [self](bool icon, bool gif, bool banner) {
    AppIcon* w = self.get();
    if (!w) return;
    if (icon) w->RefreshIcon();
    if (gif) w->RefreshGif();
    if (banner) w->RefreshBanner();
  });
}

bool AppIcon::Current() {
  PromoManager* promo = PromoManager::Get();
  // The range is checked again for each picture, because the index was chosen before the download.
  // A hidden widget is refused too: it keeps its old content, and only RereshData asks again,
  // since OnEnable runs its body once.
  if (!promo || index < 0 || index >= static_cast<int>(promo->appList.size()) ||
      !gameObject()->activeInHierarchy())
    return false;
  curApp = promo->appList[static_cast<size_t>(index)];
  if (eng::Text* t = nameText.get()) t->text = curApp.name;
  return true;
}

void AppIcon::RefreshIcon() {
  if (!Current()) return;
  eng::log::Info("RefreshIcon:{}", index);
  PromoManager* promo = PromoManager::Get();
  if (isShowNewIcon)
    if (eng::GameObject* g = newIconImage.get()) g->SetActive(promo->IsNewApp(curApp.packageName));
  Decode(curApp.iconPath, false, [](AppIcon& w, std::vector<eng::DecodedPicture> frames) {
    // The previous picture is released by Adopt.
    if (!w.icon_.Adopt(std::move(frames), "AppIcon/" + std::to_string(NextSerial()) + "/icon")) {
      eng::log::Warn("promotion: icon of {} is not a picture", w.curApp.packageName);
      return;
    }
    if (eng::Image* img = w.iconImage.get()) img->sprite = w.icon_.Current();
    w.SetAlpha(1);
  });
}

void AppIcon::RefreshGif() {
  if (!isShowGif || !Current()) return;
  gif_.Release();
  gifPlaying_ = false;
  Decode(curApp.gifPath, true, [](AppIcon& w, std::vector<eng::DecodedPicture> frames) {
    if (!w.gif_.Adopt(std::move(frames), "AppIcon/" + std::to_string(NextSerial()) + "/gif"))
      return;
    if (eng::Image* img = w.gifImage.get()) img->sprite = w.gif_.Current();
    w.SetAlpha(1);
    w.gifPlaying_ = true;
    w.fadeClock_ = 0;
  });
}

void AppIcon::RefreshBanner() {
  if (!isShowGif || !isBanner || !Current()) return;
  eng::GameObject* parent = ParentObject(gameObject());
  if (!parent) return;
  if (eng::Transform* t = parent->transform().Find("title"))
    if (auto* text = t->gameObject().GetComponent<eng::Text>()) text->text = curApp.name;
  if (eng::Transform* t = parent->transform().Find("Info"))
    if (auto* text = t->gameObject().GetComponent<eng::Text>()) text->text = curApp.description;
  if (eng::Transform* t = parent->transform().Find("touchArea"))
    if (auto* b = t->gameObject().GetComponent<eng::Button>()) {
      // A panel that names its own handler opens the store itself: a second link would open
      // the page twice, so the widget only learns that the app was seen.
      if (touchListener_) b->RemoveListener(touchListener_);
      eng::Handle<AppIcon> self(this);
      const bool panelOpens = !b->onClick.empty();
      touchListener_ = b->AddListener([self, panelOpens] {
        if (AppIcon* w = self.get()) panelOpens ? w->MarkSeen() : w->LinkToAppStore();
      });
    }
  // The widget stays as it is until the picture arrives: a banner that never decodes leaves
  // the icon entry in place instead of an empty one.
  Decode(curApp.bannerPath, false, [](AppIcon& w, std::vector<eng::DecodedPicture> frames) {
    if (!w.banner_.Adopt(std::move(frames), "AppIcon/" + std::to_string(NextSerial()) + "/banner"))
      return;
    eng::GameObject* parent = ParentObject(w.gameObject());
    auto* img = parent ? parent->GetComponent<eng::Image>() : nullptr;
    if (!img) return;
    img->sprite = w.banner_.Current();
    img->type = eng::Image::Simple;
    img->color = glm::vec4(1.0f);
    img->preserveAspect = true;
    // The picture carries the app's name, tagline and art: the entry's texts and the icon
    // pictures give way to it; the badges stay on it.
    for (const char* child : {"title", "Info"})
      if (eng::Transform* t = parent->transform().Find(child)) t->gameObject().SetActive(false);
    for (eng::Image* layer : {w.iconImage.get(), w.gifImage.get()})
      if (layer) layer->gameObject()->SetActive(false);
    if (auto* slot = w.gameObject()->GetComponent<eng::Image>()) slot->color.a = 0;
    // The badges sit on the picture's top left corner, where the picture is drawn (its aspect
    // kept inside the entry).
    auto* entry = parent->GetComponent<eng::RectTransform>();
    auto* slot = w.gameObject()->GetComponent<eng::RectTransform>();
    if (entry && slot) {
      const glm::vec2 box = entry->sizeDelta();
      const float drawn = std::min(box.x, box.y * w.banner_.aspect());
      slot->SetAnchoredPosition(
          {-drawn * 0.5f + slot->sizeDelta().x * 0.5f + 6, slot->anchoredPosition().y});
    }
    w.SetAlpha(1);
  });
}

void AppIcon::Decode(const std::string& path, bool animated,
                     void (*use)(AppIcon&, std::vector<eng::DecodedPicture>)) {
  PromoManager* promo = PromoManager::Get();
  if (!promo || path.empty()) return;
  eng::Handle<AppIcon> self(this);
  const std::string pkg = curApp.packageName;
  promo->pictures().Decode(
      path, animated, [self, pkg, use](std::vector<eng::DecodedPicture> frames, std::string why) {
        AppIcon* w = self.get();
        // A widget that moved on to another app meanwhile keeps what it shows.
        if (!w || w->curApp.packageName != pkg) return;
        if (frames.empty()) {
          eng::log::Info("promotion: picture of {}: {}", pkg, why);
          return;
        }
        use(*w, std::move(frames));
      });
}

void AppIcon::Update() {
  if (!gifPlaying_) return;
  const float dt = eng::Time::unscaledDeltaTime;  // independent of game time scaling
  if (eng::Image* img = gifImage.get()) img->sprite = gif_.Step(dt);
  // The still icon: fades out over 1 s, stays hidden 5 s, fades in over 0.5 s, stays 2 s.
  fadeClock_ = std::fmod(fadeClock_ + dt, 8.5f);
  float a = 1;
  if (fadeClock_ < 1)
    a = 1 - fadeClock_;
  else if (fadeClock_ < 6)
    a = 0;
  else if (fadeClock_ < 6.5f)
    a = (fadeClock_ - 6) / 0.5f;
  // Only the still icon's colour fades, which uncovers the animated one. SetAlpha works on the
  // CanvasGroup and so affects the whole widget.
  if (eng::Image* icon = iconImage.get()) icon->color.a = a;
}

void AppIcon::LinkToAppStore() {
  if (curApp.packageName.size() <= 3) return;
  MarkSeen();
  PlatformTool::Application_link(curApp.packageName, "com.android.vending");
}

void AppIcon::MarkSeen() {
  PromoManager* promo = PromoManager::Get();
  if (promo && promo->IsNewApp(curApp.packageName)) {
    promo->SetIsNewFasle(curApp.packageName);
    if (eng::GameObject* g = newIconImage.get()) g->SetActive(false);
  }
}

}  // namespace vireon
