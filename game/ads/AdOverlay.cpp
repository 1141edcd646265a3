/*
 * Draws one full-screen ad at a time over the game, plus a banner strip, for the ad networks that
 * use it as their presenter. Present() takes a showing and resets the clock, Update() advances
 * elapsed_, Layout() turns it into the countdown text and the close control, and End() clears the
 * screen and reports the result to the showing. The clock stands still while the window is
 * unfocused or the close question is up. Build() has to come first, since the drawing methods use
 * the widgets without null checks.
 */
#include "game/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/platform/DesktopPrimaryAdNetwork.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdUi.h"

namespace vireon {
namespace {
eng::Handle<AdOverlay> gOverlay;
}

AdOverlay* AdOverlay::Instance() {
  if (AdOverlay* o = gOverlay.get()) return o;
  eng::World* world = eng::World::Current();
  if (!world) return nullptr;
  eng::GameObject* go = world->CreateObject("AdOverlay");
  world->DontDestroyOnLoad(go);
  return go->AddComponent<AdOverlay>();
}

// The first overlay becomes the one Instance() returns. It is set as presenter only after Build(),
// because Present() and SetBanner() may be called from then on and both need the widgets.
void AdOverlay::Awake() {
  if (!gOverlay.get()) gOverlay = this;
  Build();
  eng::AdPresenter::SetCurrent(this);
}

void AdOverlay::OnDestroy() {
  if (eng::AdPresenter::Current() == this) eng::AdPresenter::SetCurrent(nullptr);
  // A showing still up reports as closed early: its network must not wait forever.
  if (auto s = std::move(showing_)) s->Closed(false);
}

void AdOverlay::Build() {
  canvas_ = gameObject()->AddComponent<eng::Canvas>();
  canvas_->sortingOrder = 1000;  // above every panel
  gameObject()->AddComponent<eng::RectTransform>();

  root_ = AdUi::Node(gameObject(), "Showing", {0, 0}, {1, 1});
  // Opaque, as a full-screen ad is: the HUD and the banner would show through as ghosts.
  // It also keeps taps off the game.
  AdUi::AddImage(root_, {0.02f, 0.02f, 0.06f, 1.0f});
  eng::GameObject* pic =
      AdUi::Node(root_, "Creative", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {600, 600});
  picture_ = AdUi::AddImage(pic, glm::vec4(1.0f));
  picture_->raycastTarget = false;
  eng::GameObject* title = AdUi::Node(root_, "Title", {0, 0}, {1, 0}, {0, 90}, {-80, 90});
  title_ = AdUi::AddText(title, "", 44);
  eng::GameObject* ad = AdUi::Node(root_, "AdLabel", {0, 1}, {0, 1}, {70, -60}, {90, 50});
  AdUi::AddImage(ad, {1.0f, 0.78f, 0.2f, 1.0f});
  AdUi::AddText(AdUi::Node(ad, "Text", {0, 0}, {1, 1}), "Ad", 28, {0.15f, 0.1f, 0.05f, 1});
  eng::GameObject* count =
      AdUi::Node(root_, "Countdown", {0.5f, 1}, {0.5f, 1}, {0, -60}, {420, 60});
  countdown_ = AdUi::AddText(count, "", 34);
  closeBtn_ =
      AdUi::LabelButton(
          root_, "CloseBtn", "X", {1, 1}, {-70, -60}, {84, 84}, [this] { Close(); }, "UI/btn_grey")
          ->gameObject();
  // Asked before a rewarded video is closed early, as the house ad asks.
  question_ = AdUi::Node(root_, "CloseQuestion", {0, 0}, {1, 1});
  AdUi::AddImage(question_, {0, 0, 0, 0.7f});
  eng::GameObject* box =
      AdUi::Node(question_, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 380});
  // The same card as the house ad's question.
  auto* boxImg = AdUi::AddImage(box, glm::vec4(1.0f), "UI/panel");
  boxImg->type = eng::Image::Sliced;
  boxImg->border = glm::vec4(30.0f);
  AdUi::AddText(AdUi::Node(box, "Text", {0, 0.45f}, {1, 1}, {0, 0}, {-60, 0}),
                "Close the video?\nYou will lose the reward.", 36, {0.2f, 0.2f, 0.3f, 1})
      ->outline = 0;
  AdUi::LabelButton(box, "ResumeBtn", "Keep watching", {0.5f, 0.38f}, {0, 0}, {400, 76},
                    [this] { Resume(); });
  AdUi::LabelButton(
      box, "GiveUpBtn", "Close", {0.5f, 0.14f}, {0, 0}, {400, 70}, [this] { End(false); },
      "UI/btn_grey");
  question_->SetActive(false);
  root_->SetActive(false);

  // A strip along the bottom edge, 90 units high with its centre at 45. SetBanner() keeps the same
  // half-height rule when it resizes the strip.
  banner_ = AdUi::Node(gameObject(), "Banner", {0, 0}, {1, 0}, {0, 45}, {0, 90});
  AdUi::AddImage(banner_, {0.97f, 0.97f, 0.99f, 1.0f});
  AdUi::AddButton(banner_, [this] {
    if (bannerClick_) bannerClick_();
  });
  eng::GameObject* bpic = AdUi::Node(banner_, "Creative", {0, 0}, {1, 1}, {0, 0}, {-8, -8});
  bannerPicture_ = AdUi::AddImage(bpic, glm::vec4(1.0f));
  bannerPicture_->raycastTarget = false;
  bannerPicture_->preserveAspect = true;
  eng::GameObject* btitle = AdUi::Node(banner_, "Title", {0, 0}, {1, 1});
  bannerTitle_ = AdUi::AddText(btitle, "", 30, {0.2f, 0.2f, 0.3f, 1});
  bannerTitle_->outline = 0;
  eng::GameObject* bad = AdUi::Node(banner_, "AdLabel", {0, 1}, {0, 1}, {34, -16}, {56, 28});
  AdUi::AddImage(bad, {1.0f, 0.78f, 0.2f, 1.0f});
  AdUi::AddText(AdUi::Node(bad, "Text", {0, 0}, {1, 1}), "Ad", 20, {0.15f, 0.1f, 0.05f, 1})
      ->outline = 0;
  banner_->SetActive(false);
}

// The time the clock runs to. An interstitial or app-open ad gets at least 5 s, so its end never
// comes before it can be closed: a 3 s creative gives 5, a 15 s one 15. Other formats get at least
// 1 s, even when the creative has no length.
float AdOverlay::Length() const {
  if (!showing_) return 0;
  if (showing_->format == eng::AdFormat::Interstitial || showing_->format == eng::AdFormat::AppOpen)
    return std::max(kInterstitialCloseAfter, showing_->creative.lengthSeconds);
  return std::max(1.0f, showing_->creative.lengthSeconds);
}

bool AdOverlay::CanClose() const {
  if (!showing_) return false;
  // A rewarded video can be closed at any time (the reward is lost); the others after 5 s.
  return showing_->rewarded || elapsed_ >= kInterstitialCloseAfter;
}

bool AdOverlay::Present(std::shared_ptr<eng::AdShowing> showing) {
  // A second showing is refused rather than queued. The caller learns it from the false result;
  // neither Opened() nor Closed() is called on it here.
  if (showing_) {
    eng::log::Warn("ad overlay: a {} ad is already showing", eng::AdFormatName(showing_->format));
    return false;
  }
  showing_ = std::move(showing);
  ++presented_;
  elapsed_ = 0;
  autoDone_ = false;
  asking_ = false;
  question_->SetActive(false);
  const auto& c = showing_->creative;
  // Decoded when the ad loaded; only copied into sprites here.
  const std::string prefix = "AdOverlay/creative" + std::to_string(++serial_);
  if (!c.frames || !creative_.Use(*c.frames, prefix)) creative_.Release();
  picture_->sprite = creative_.Current();
  // A creative without a picture is a coloured card with its title.
  picture_->color = creative_.frameCount() ? glm::vec4(1.0f) : glm::vec4(0.25f, 0.55f, 0.95f, 1.0f);
  auto* rt = picture_->gameObject()->GetComponent<eng::RectTransform>();
  // Fit the creative between the countdown and the title.
  const float aspect = std::max(0.3f, creative_.aspect());
  const float w = std::min(620.0f, 940.0f * aspect);
  rt->SetSizeDelta({w, w / aspect});
  title_->text = c.title.empty() ? std::string("Sponsored") : c.title;
  root_->SetActive(true);
  root_->transform().SetAsLastSibling();
  Layout();
  // Called last, when the state and the widgets are complete, because the network's side may react
  // from inside it.
  showing_->Opened();
  return true;
}

void AdOverlay::Update() {
  // The window losing and regaining the focus is the desktop's background and foreground.
  const eng::Input& in = eng::Input::Main();
  // Handled before the early return below, so focused_ is already right when a showing opens
  // later. If the primary network is not the desktop one, the cast gives null and only the clock
  // reacts.
  if (in.focusLost() || in.focusGained()) {
    focused_ = in.focusGained();
    if (auto* net =
            dynamic_cast<eng::DesktopPrimaryAdNetwork*>(eng::PlatformServices::primaryAds()))
      net->NotifyAppState(in.focusGained());
  }
  if (!showing_) return;
  const float dt = eng::Time::unscaledDeltaTime;
  // A preset outcome ends the showing on its first update, whatever the focus. autoDone_ is set
  // before the call because a showing presented from the closing callback resets it, and setting
  // it afterwards would undo that.
  if (showing_->autoOutcome != eng::AdOutcome::None && !autoDone_) {
    autoDone_ = true;
    if (showing_->autoOutcome == eng::AdOutcome::Watched)
      Watch();
    else
      Skip();
    return;
  }
  // A video nobody can see is not watched: the clock stops with the focus, as a run's does.
  if (!focused_ || asking_) {
    Layout();
    return;
  }
  // The clock stops at Length() but the ad stays up until it is closed. Unscaled time keeps it
  // independent of the game's time scale.
  elapsed_ = std::min(Length(), elapsed_ + dt);
  picture_->sprite = creative_.Step(dt);
  Layout();
}

void AdOverlay::Layout() {
  if (!showing_) return;
  const float left = std::max(0.0f, Length() - elapsed_);
  // Rounded up, so 4.2 s left reads 5 and 0 comes only at the end. An ad without a reward counts
  // down to its close control instead: at 1.3 s it reads 4s, from 5 s on nothing.
  const int secs = static_cast<int>(std::ceil(left));
  if (showing_->rewarded && !focused_ && left > 0)
    countdown_->text = "Paused";
  else if (showing_->rewarded)
    countdown_->text = left > 0 ? "Reward in " + std::to_string(secs) + "s" : "Reward granted";
  else
    countdown_->text =
        CanClose()
            ? ""
            : std::to_string(static_cast<int>(std::ceil(kInterstitialCloseAfter - elapsed_))) + "s";
  closeBtn_->SetActive(CanClose() && !asking_);
}

void AdOverlay::End(bool completed) {
  // The showing is taken out and the screen cleared before Closed() runs, so code called from
  // there finds the overlay free and can present the next ad.
  auto s = std::move(showing_);
  showing_ = nullptr;
  asking_ = false;
  question_->SetActive(false);
  root_->SetActive(false);
  creative_.Release();
  picture_->sprite.clear();
  if (s) s->Closed(completed);
}

bool AdOverlay::Watch() {
  if (!showing_) return false;
  elapsed_ = Length();
  End(true);
  return true;
}

bool AdOverlay::Skip() {
  if (!showing_) return false;
  End(false);
  return true;
}

bool AdOverlay::Close() {
  if (!CanClose()) return false;
  // A 15 s rewarded video pressed at 6 s only raises the question, and still returns true because
  // the press was accepted; at 15 s it ends as completed. A 15 s interstitial closed at 7 s ends
  // without asking and reports false, since its full length was not reached.
  const bool atEnd = elapsed_ >= Length();
  if (asking_ || atEnd || !showing_->rewarded) {
    End(atEnd);  // a second press while asking is the answer "close"
    return true;
  }
  asking_ = true;
  question_->SetActive(true);
  question_->transform().SetAsLastSibling();
  Layout();
  return true;
}

// elapsed_ did not move while the question was up, so the video goes on from the same second.
bool AdOverlay::Resume() {
  if (!asking_) return false;
  asking_ = false;
  question_->SetActive(false);
  Layout();
  return true;
}

void AdOverlay::SetBanner(int heightPx, const eng::AdCreative* creative,
                          std::function<void()> onClick) {
  bannerPx_ = std::max(0, heightPx);
  bannerClick_ = std::move(onClick);
  if (bannerPx_ == 0) {
    banner_->SetActive(false);
    bannerCreative_.Release();
    bannerPicture_->sprite.clear();
    return;
  }
  if (creative && creative->frames)
    bannerCreative_.Use(*creative->frames, "AdOverlay/banner" + std::to_string(++serial_));
  bannerPicture_->sprite = bannerCreative_.Current();
  // Without frames the picture is made fully transparent and the creative's title stands in for
  // it; with frames the title is emptied.
  bannerPicture_->color = bannerCreative_.frameCount() ? glm::vec4(1.0f) : glm::vec4(0.0f);
  bannerTitle_->text =
      bannerCreative_.frameCount() ? std::string() : (creative ? creative->title : "");
  const float units = bannerHeightUnits();
  auto* rt = banner_->GetComponent<eng::RectTransform>();
  rt->SetSizeDelta({0, units});
  rt->SetAnchoredPosition({0, units * 0.5f});
  banner_->SetActive(true);
}

// Converts window pixels to canvas units: 100 px at a scale factor of 2 is 50 units. A factor of 0
// cannot divide, so the pixel count is then returned as it is.
float AdOverlay::bannerHeightUnits() const {
  if (bannerPx_ == 0 || !canvas_) return 0;
  const float scale = canvas_->scaleFactor();
  return scale > 0 ? bannerPx_ / scale : static_cast<float>(bannerPx_);
}

std::string AdOverlay::DumpJson() const {
  nlohmann::json j;
  if (showing_) {
    j["showing"] = {{"network", showing_->network},
                    {"format", eng::AdFormatName(showing_->format)},
                    {"creative", showing_->creative.name},
                    {"rewarded", showing_->rewarded},
                    {"elapsed", elapsed_},
                    {"length", Length()},
                    {"canClose", CanClose()},
                    {"asking", asking_},
                    {"focused", focused_},
                    {"countdown", countdown_->text}};
  } else {
    j["showing"] = nullptr;
  }
  j["banner"] = {
      {"heightPx", bannerPx_}, {"heightUnits", bannerHeightUnits()}, {"visible", bannerPx_ > 0}};
  return j.dump();
}

}  // namespace vireon
