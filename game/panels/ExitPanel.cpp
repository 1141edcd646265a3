#include "game/panels/ExitPanel.h"

#include <algorithm>
#include <charconv>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/panels/PanelKit.h"
#include "game/panels/PromotedGames.h"
#include "game/panels/StarRating.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
constexpr float kStarGroupRise = 200;  // canvas units the banners move up without the stars

// Text without a leading number, or one too large for int, leaves n at -1, which the star range
// test and OnBanner's bounds test both reject; "3" gives 3.
int ParseIndex(std::string_view arg) {
  int n = -1;
  std::from_chars(arg.data(), arg.data() + arg.size(), n);
  return n;
}
void SetText(eng::Transform& at, std::string_view path, const std::string& text) {
  if (eng::Transform* t = at.Find(path))
    if (auto* label = t->gameObject().GetComponent<eng::Text>()) label->text = text;
}
}  // namespace

void ExitPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("Stars", Stars)("star_null", star_null)("star_full", star_full)("banners", banners);
}

void ExitPanel::Awake() {
  RegisterHandler("onStarClick", [this](std::string_view arg) {
    const int n = ParseIndex(arg);
    if (n >= 1 && n <= 5) onStarClick(n);
  });
  RegisterHandler("onCloseBtnClick", [this] { onCloseBtnClick(); });
  RegisterHandler("onExitBtnClick", [this] { onExitBtnClick(); });
  RegisterHandler("onBannerClick", [this](std::string_view arg) { OnBanner(ParseIndex(arg)); });
}

void ExitPanel::Update() {
  PanelKit::DrawOnTop(*transform());
}

void ExitPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  const bool rated = PlayerLocalData::Loaded() && PlayerLocalData::ModifIsRate(false);
  const std::vector<PromotedGames::Game> games = PromotedGames::List();
  const int count = static_cast<int>(games.size());
  eng::Transform* stars = Stars.get();
  PanelKit::Show(stars ? stars->parent() : nullptr, !rated);
  if (stars && !rated) StarRating::Play(*stars, star_full, star_null);
  for (int i = 0; i < static_cast<int>(banners.size()); ++i) {
    eng::Transform* banner = banners[i].get();
    if (!banner) continue;
    // Before rating: the stars and one banner; after: a banner per promoted app. A banner
    // with no app to show stays hidden rather than empty.
    const bool shown = (rated ? i < 3 : i == 0) && i < count;
    PanelKit::Show(banner, shown);
    // Without the stars the banners move up into their place.
    if (auto* r = banner->gameObject().GetComponent<eng::RectTransform>()) {
      if (bannerY_.size() <= static_cast<size_t>(i))
        bannerY_.resize(i + 1, r->anchoredPosition().y);
      r->SetAnchoredPosition({r->anchoredPosition().x, bannerY_[i] + (rated ? kStarGroupRise : 0)});
    }
    if (!shown) continue;
    SetText(*banner, "title", games[i].name);
    SetText(*banner, "Info", games[i].description);
    PromotedGames::Paint(*banner, i);
  }
  FitCard();
}

void ExitPanel::FitCard() {
  eng::Transform* card = root.get();
  auto* cardRect = card ? card->gameObject().GetComponent<eng::RectTransform>() : nullptr;
  if (!cardRect) return;
  if (placed_.empty()) {
    cardHeight_ = cardRect->sizeDelta().y;
    cardY_ = cardRect->anchoredPosition().y;
    for (eng::Transform* c : card->children())
      if (auto* r = c->gameObject().GetComponent<eng::RectTransform>())
        placed_.push_back({c, {r->anchoredPosition().y, r->sizeDelta().y}});
  }
  auto isBanner = [](const std::string& n) { return n.rfind("banner", 0) == 0; };
  auto isButton = [](const std::string& n) { return n == "CloseBtn" || n == "ExitBtn"; };
  // Where each child stands in the template's card (the banners as OnShow just placed them).
  auto layoutY = [&](eng::Transform& c, float placedY) {
    auto* r = c.gameObject().GetComponent<eng::RectTransform>();
    return isBanner(c.gameObject().name()) ? r->anchoredPosition().y : placedY;
  };
  // The card ends under what it shows: the buttons follow the last shown line (no empty card
  // when there are no apps to list), and the shorter card stays in the middle of the screen.
  const float top = cardHeight_ * 0.5f;
  float bottom = top;
  for (const auto& [h, yh] : placed_) {
    eng::Transform* c = h.get();
    if (!c || !c->gameObject().activeSelf()) continue;
    const std::string& name = c->gameObject().name();
    if (isButton(name) || name == "Title") continue;
    bottom = std::min(bottom, layoutY(*c, yh.x) - yh.y * 0.5f);
  }
  constexpr float kGap = 50, kButton = 116, kMargin = 44;
  const float buttonsY = std::min(bottom - kGap - kButton * 0.5f, top);
  const float height =
      std::clamp(top - (buttonsY - kButton * 0.5f - kMargin), kButton, cardHeight_);
  // The children keep their distance from the card's top.
  const float shift = (cardHeight_ - height) * 0.5f;
  cardRect->SetSizeDelta({cardRect->sizeDelta().x, height});
  cardRect->SetAnchoredPosition({cardRect->anchoredPosition().x, cardY_});
  for (const auto& [h, yh] : placed_) {
    eng::Transform* c = h.get();
    if (!c) continue;
    auto* r = c->gameObject().GetComponent<eng::RectTransform>();
    const float y = isButton(c->gameObject().name()) ? std::max(yh.x, buttonsY) : layoutY(*c, yh.x);
    r->SetAnchoredPosition({r->anchoredPosition().x, y - shift});
  }
}

void ExitPanel::OnHide(bool animation) {
  // The star animation is stopped before the base class hides the panel.
  if (eng::Transform* s = Stars.get()) StarRating::Stop(*s);
  UIBase::OnHide(animation);
}

void ExitPanel::onStarClick(int starNum) {
  StarRating::Rate(Stars.get(), starNum, star_full, star_null);
  UIManager::Instance()->HidePanel(UIType::EXITPANEL, true);
}

void ExitPanel::onCloseBtnClick() {
  PanelKit::Tap();
  UIManager::Instance()->HidePanel(UIType::EXITPANEL, true);
}

void ExitPanel::onExitBtnClick() {
  PanelKit::Quit("the exit panel");
}

void ExitPanel::OnBanner(int index) {
  const std::vector<PromotedGames::Game> games = PromotedGames::List();
  // The banner number is also the index into the list, so a press on a banner with no app behind
  // it ends here without a sound.
  if (index < 0 || index >= static_cast<int>(games.size())) return;
  PanelKit::Tap();
  PanelKit::OpenStorePage(games[index].packageName);
}

}  // namespace vireon
