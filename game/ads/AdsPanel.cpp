/*
 * Plays the house ad on a canvas built in code: a clip, an end picture, a countdown, an install
 * banner and a question before skipping. Create makes the panel, whose Awake builds the widgets,
 * starts the decode and hides it. RefreshPanel resets everything and shows it, Update moves the
 * clock and reveals the buttons, and OnCloseBtn hides it and hands the result to the stored
 * callback. Decoded frames return through AdThread::Later, and the end picture stands in until
 * they do. The clock, the clip length and the mode together decide what is on screen and whether
 * closing pays.
 */
#include "game/ads/AdsPanel.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/platform/DesktopAdWorker.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdController.h"
#include "game/ads/AdThread.h"
#include "game/ads/AdUi.h"
#include "game/ads/OurAdsManager.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/ads/PlatformTool.h"
#include "game/core/GameConfig.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

// The countdown's disc: dark, so its white figures read over any clip.
constexpr glm::vec4 kTimeDisc{0.05f, 0.05f, 0.1f, 0.6f};

}  // namespace

AdsPanel* AdsPanel::Create() {
  eng::World* world = eng::World::Current();
  if (!world) return nullptr;
  eng::GameObject* go = world->CreateObject("AdsPanel");
  world->DontDestroyOnLoad(go);
  auto* canvas = go->AddComponent<eng::Canvas>();
  canvas->sortingOrder = 990;  // above the panels, below the networks' overlay
  // The canvas and rectangle are added before the panel, because the panel's Awake hangs its
  // widgets on this object.
  go->AddComponent<eng::RectTransform>();
  AdsPanel* p = go->AddComponent<AdsPanel>();
  return p;
}

void AdsPanel::Awake() {
  // While an ad is up the back key is the ad's alone (closing it must not also ask to quit).
  static const bool taken = [] {
    // The static initialiser registers this once per process, however many panels are created. The
    // function captures no panel, so it stays valid after one is destroyed.
    UIManager::AddBackKeyTaker([] {
      const AdController* ads = AdController::Instance();
      return ads && ads->IsShowing();
    });
    return true;
  }();
  (void)taken;
  pkgName = GameConfig::hosts().promoVideoPackage;
  Build();
  LoadClip();
  gameObject()->SetActive(false);
}

AdsPanel::AdsPanel() = default;
AdsPanel::~AdsPanel() = default;

void AdsPanel::OnDestroy() {
  // Dropping life_ first expires the weak pointer held by the decode job, so a result already
  // queued, or one finished while the worker stops, returns without touching this panel.
  life_.reset();
  if (decoder_) decoder_->Stop();
}

// Creation order is drawing order: the pictures come first, then the countdown and buttons, the
// banner, and the skip question over all of them.
void AdsPanel::Build() {
  eng::GameObject* root = gameObject();
  AdUi::AddImage(AdUi::Node(root, "Background", {0, 0}, {1, 1}), {0, 0, 0, 1});
  eng::GameObject* v = AdUi::Node(root, "video", {0, 0}, {1, 1});
  video = AdUi::AddImage(v, glm::vec4(1.0f));
  video->preserveAspect = true;
  AdUi::AddButton(v, [this] { LinkApp(); });

  endPic = AdUi::Node(root, "endPic", {0, 0}, {1, 1});
  AdUi::AddImage(endPic, glm::vec4(1.0f), "Ads/HouseEnd")->preserveAspect = true;
  AdUi::AddButton(endPic, [this] { LinkApp(); });

  eng::GameObject* it = AdUi::Node(root, "imageTime", {0, 1}, {0, 1}, {80, -70}, {110, 110});
  imageTime = AdUi::AddImage(it, kTimeDisc, "UI/circle");
  imageTime->raycastTarget = false;
  eng::GameObject* tt = AdUi::Node(root, "textTime", {0, 1}, {0, 1}, {80, -70}, {110, 110});
  textTime = AdUi::AddText(tt, "", 36);

  closeBtn = AdUi::LabelButton(
                 root, "closeBtn", "X", {1, 1}, {-80, -70}, {96, 96}, [this] { OnCloseBtn(); },
                 "UI/btn_grey")
                 ->gameObject();
  skipBtn = AdUi::LabelButton(
                root, "skipBtn", "Skip", {1, 1}, {-110, -70}, {170, 84}, [this] { OnSkipBtn(); },
                "UI/btn_grey")
                ->gameObject();

  // A height of 170 centred 110 above the bottom edge spans 25 to 195 units, just inside the 200
  // (kBannerTop) that FitPictures keeps free. The width is the parent's less 60.
  banner = AdUi::Node(root, "banner", {0, 0}, {1, 0}, {0, 110}, {-60, 170});
  auto* bimg = AdUi::AddImage(banner, glm::vec4(1.0f), "UI/panel");
  bimg->type = eng::Image::Sliced;
  bimg->border = glm::vec4(30.0f);
  AdUi::AddButton(banner, [this] { LinkApp(); });
  AdUi::AddText(AdUi::Node(banner, "title", {0, 0.5f}, {1, 1}, {0, -4}, {-60, 0}),
                "Play our other game", 40, {0.2f, 0.2f, 0.3f, 1})
      ->outline = 0;
  AdUi::LabelButton(banner, "Install", "Install", {0.5f, 0.25f}, {0, 0}, {240, 64},
                    [this] { LinkApp(); });

  tip = AdUi::Node(root, "tip", {0, 0}, {1, 1});
  AdUi::AddImage(tip, {0, 0, 0, 0.6f});
  eng::GameObject* box = AdUi::Node(tip, "Image", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 420});
  auto* boxImg = AdUi::AddImage(box, glm::vec4(1.0f), "UI/panel");
  boxImg->type = eng::Image::Sliced;
  boxImg->border = glm::vec4(30.0f);
  AdUi::AddText(AdUi::Node(box, "Text", {0, 0.45f}, {1, 1}, {0, 0}, {-60, 0}),
                "Skip now and you get no reward.", 38, {0.2f, 0.2f, 0.3f, 1})
      ->outline = 0;
  AdUi::LabelButton(box, "continueBtn", "Keep watching", {0.5f, 0.32f}, {0, 0}, {380, 84},
                    [this] { OnContinueBtn(); });
  AdUi::LabelButton(
      box, "giveUpBtn", "Skip", {0.5f, 0.12f}, {0, 0}, {380, 70}, [this] { OnCloseBtn(); },
      "UI/btn_grey");
}

void AdsPanel::LoadClip() {
  if (clipLoaded_) return;
  // Set before any work, so each panel makes one attempt; a missing or undecodable clip is not
  // tried again by RefreshPanel.
  clipLoaded_ = true;
  auto& res = eng::Resources::Shared();
  if (auto meta = res.LoadText("Ads/HouseVideo")) {
    // Parsing is told not to throw: malformed text gives a value that is no object, and length_
    // keeps its default of 15 s. A length of 1 s or less is ignored too.
    const nlohmann::json j = nlohmann::json::parse(*meta, nullptr, false);
    if (j.is_object() && j.value("length", 0.0) > 1.0) length_ = j.value("length", 15.0f);
  }
  static constexpr std::string_view kGif[] = {".gif"};
  auto bytes = res.Read("Ads/HouseVideo", kGif);
  if (!bytes) {
    eng::log::Warn(
        "house video: Ads/HouseVideo.gif missing or unreadable; showing the end picture");
    clipMissing_ = true;
    return;
  }
  // A clip takes tens of milliseconds to decode: never in a frame.
  decoder_ = std::make_unique<eng::DesktopAdWorker>("house video");
  // The worker only decodes. It carries `this` along for the main-thread step, which uses it after
  // checking that life_ still exists.
  decoder_->Run([this, life = std::weak_ptr<int>(life_), bytes = std::move(*bytes)] {
    std::string why;
    auto frames = eng::PictureDecoder::DecodeFrames(bytes, 240, &why);
    AdThread::Later([this, life, frames = std::move(frames), why]() mutable {
      if (!life.lock()) return;
      if (!clip_.Adopt(std::move(frames), "AdsPanel/video")) {
        eng::log::Warn("house video: Ads/HouseVideo.gif: {}; showing the end picture", why);
        clipMissing_ = true;
        return;
      }
      video->color = glm::vec4(1.0f);
      // The clip may arrive in the middle of a showing, and then replaces the end picture that
      // stood in for it. Once the showing has ended, the end picture belongs on screen and stays.
      if (showing() && !Ended()) {
        endPic->SetActive(false);
        video->sprite = clip_.Step(0);
        // A clip still decoding (just after start-up) or missing: the end picture stands in, never
        // an empty page.
        video->color = clipReady() ? glm::vec4(1.0f) : glm::vec4(0.0f);
        if (!clipReady()) endPic->SetActive(true);
      }
    });
  });
}

bool AdsPanel::showing() const {
  return gameObject()->activeSelf();
}

void AdsPanel::RefreshPanel(AdType type, std::function<void(bool)> callback) {
  LoadClip();
  // Neither the clip nor the end picture: an empty page with an Install button is no ad.
  if (clipMissing_ && !eng::UiSystem::Sprites().Get("Ads/HouseEnd")) {
    eng::log::Warn("house ad: nothing to show (no clip, no end picture)");
    // Posted to the next frame, so the caller is not called back from inside its own RefreshPanel
    // call.
    if (callback) AdThread::Later([callback] { callback(false); });
    return;
  }
  adType = type;
  ++presented_;
  ShowVideoRewardFun = std::move(callback);
  pause = false;
  time_ = 0;
  // The widgets are reused, so everything the last showing switched on or moved has to be put back
  // before the panel appears.
  closeBtn->SetActive(false);
  skipBtn->SetActive(false);
  banner->SetActive(false);
  // Gives the pictures back the room that the last showing cleared for the banner.
  FitPictures(0);
  endPic->SetActive(false);
  tip->SetActive(false);
  imageTime->gameObject()->SetActive(true);
  imageTime->color = kTimeDisc;
  textTime->text = "";
  video->sprite = clip_.Step(0);
  // A clip still decoding (just after start-up) or missing: the end picture stands in from the
  // start, never a blank page.
  video->color = clipReady() ? glm::vec4(1.0f) : glm::vec4(0.0f);
  endPic->SetActive(!clipReady());
  auto& controls = eng::DesktopAdControls::Shared();
  // The driver's preset outcome is taken now but acted on in the next Update, when the panel is
  // already up. Zero lets the ad play normally.
  autoOutcome_ = static_cast<int>(type == AdType::VIDEO ? controls.TakeRewarded()
                                                        : controls.TakeInterstitial());
  gameObject()->SetActive(true);
  gameObject()->transform().SetAsLastSibling();
}

void AdsPanel::FitPictures(float bottom) {
  // The pictures end above the banner, so it never hides the creative's own button.
  for (eng::GameObject* go : {video->gameObject(), endPic})
    if (auto* r = go->GetComponent<eng::RectTransform>()) {
      // The height shrinks by `bottom` and the centre rises by half of it, so the top edge stays
      // put. With 200, the centre moves up 100 and the lower edge ends 200 above the bottom; 0
      // restores the full page.
      r->SetSizeDelta({0, -bottom});
      r->SetAnchoredPosition({0, bottom * 0.5f});
    }
}

void AdsPanel::SlideBannerIn() {
  FitPictures(kBannerTop);
  banner->SetActive(true);
  eng::Transform& t = banner->transform();
  // The resting place is read before the banner is lifted 400 units, and the tween drops it back
  // there. Call this once per showing: a second call during the tween would take a halfway
  // position as the resting place. Update ensures that by calling it only on the frame its button
  // first appears.
  const glm::vec3 p = t.localPosition();
  t.SetLocalPosition(p + glm::vec3(0, 400, 0));
  eng::DOLocalMoveY(t, p.y, 0.3f).SetUpdate(true);
}

void AdsPanel::Update() {
  if (autoOutcome_) {
    const auto o = static_cast<eng::AdOutcome>(autoOutcome_);
    // Cleared before acting, because closing runs the callback, which may start another showing
    // with an outcome of its own.
    autoOutcome_ = 0;
    if (o == eng::AdOutcome::Watched) {
      WatchToEnd();
      return;
    }
    if (o == eng::AdOutcome::Skipped || o == eng::AdOutcome::Failed) {
      GiveUp();
      return;
    }
  }
  eng::Input& in = eng::Input::Main();
  if (in.keyDown(eng::Key::Escape) || in.keyDown(eng::Key::B)) {
    // Read before the handlers run, since OnContinueBtn clears `pause`. With the question open,
    // the key means keep watching; otherwise it closes the ad once the close button is visible,
    // and before that the press is left unconsumed.
    const bool used = pause || closeBtn->activeSelf();
    if (pause)
      OnContinueBtn();
    else if (closeBtn->activeSelf())
      OnCloseBtn();
    // The press closed the ad: the menu under it must not also take it as its back key.
    if (used) in.Consume();
  }
  // Tested after the keys, which may just have closed the panel. While the skip question is open,
  // both the clock and the clip stand still.
  if (pause || !showing()) return;
  // Unscaled time keeps the ad running when the game's time scale is zero. The clamp stops the
  // clock at the clip's length, so the countdown cannot go below zero.
  time_ = std::min(length_, time_ + eng::Time::unscaledDeltaTime);
  video->sprite = clip_.Step(eng::Time::unscaledDeltaTime);
  const bool ended = Ended();
  if (adType == AdType::VIDEO) {
    if (ended) {
      endPic->SetActive(true);
      closeBtn->SetActive(true);
      skipBtn->SetActive(false);
      imageTime->gameObject()->SetActive(false);
    } else if (time_ >= 5 && !skipBtn->activeSelf()) {
      skipBtn->SetActive(true);
      imageTime->color = glm::vec4(1, 1, 1, 0);
      SlideBannerIn();
    }
    // Rounded to the nearest second: with a length of 15 and the clock at 5.2, 9.8 s remain and
    // the text is "10s".
    textTime->text =
        ended ? "" : std::to_string(static_cast<int>(std::lround(length_ - time_))) + "s";
  } else {
    if (ended) {
      endPic->SetActive(true);
    } else if (time_ >= 5 && !closeBtn->activeSelf()) {
      closeBtn->SetActive(true);
      imageTime->gameObject()->SetActive(false);
      SlideBannerIn();
    }
    // Counts to the moment the close button appears, not to the end of the clip: at 1.3 s, 3.7 is
    // left and shows as "4s".
    const long left = std::lround(5 - time_);
    textTime->text = closeBtn->activeSelf() ? "" : std::to_string(std::max(0L, left)) + "s";
  }
}

void AdsPanel::OnSkipBtn() {
  // Only asks. The pause holds the clock until OnContinueBtn resumes it or the question's Skip
  // button goes to OnCloseBtn.
  pause = true;
  tip->SetActive(true);
  tip->transform().SetAsLastSibling();
  if (eng::Transform* image = tip->transform().Find("Image")) {
    image->SetLocalScale(glm::vec3(0.5f));
    eng::DOScale(*image, 1.0f, 0.35f).SetEase(eng::Ease::OutBack).SetUpdate(true);
  }
}

void AdsPanel::OnContinueBtn() {
  tip->SetActive(false);
  pause = false;
}

void AdsPanel::OnCloseBtn() {
  // The tolerance is wider than the 0.1 s in Ended(), so a close button revealed at the end leads
  // to a paid close. For a 15 s clip the end state starts at 14.9 s and closing pays from 14.8 s.
  const bool atEnd = time_ >= length_ - 0.2f;
  bool result = false;
  if (adType == AdType::VIDEO) {
    result = atEnd;
    if (atEnd) OurAdsManager::CountShown(AdType::VIDEO);
  } else {
    // In this mode a close counts as shown and reports true, however much of the clip was played.
    result = true;
    OurAdsManager::CountShown(AdType::INTER);
  }
  tip->SetActive(false);
  gameObject()->SetActive(false);
  // The callback is moved out and the member cleared before the call, with the panel already
  // hidden. It therefore runs at most once, and it may start a new showing whose own callback is
  // not wiped afterwards.
  if (auto f = std::move(ShowVideoRewardFun)) {
    ShowVideoRewardFun = nullptr;
    f(result);
  }
}

void AdsPanel::LinkApp() {
  // A click counts only when the store page really opened (an empty package is refused).
  if (!PlatformTool::Application_link(pkgName, "com.android.vending")) return;
  OurGameAnalysis::Event("click_ourvideo");
  eng::log::Info("LinkApp");
}

void AdsPanel::WatchToEnd() {
  if (!showing()) return;
  // Moving the clock to the end makes OnCloseBtn treat the video as fully watched, so it reports
  // true.
  time_ = length_;
  OnCloseBtn();
}

void AdsPanel::GiveUp() {
  if (!showing()) return;
  if (adType == AdType::VIDEO) {
    // Opens the skip question first, as the player's route does, and then closes. The clock is not
    // moved, so a video given up before its last 0.2 s reports false, while INTER mode still
    // reports true.
    OnSkipBtn();
  }
  OnCloseBtn();
}

std::string AdsPanel::DumpJson() const {
  nlohmann::json j;
  j["showing"] = showing();
  j["mode"] = adType == AdType::VIDEO ? "VIDEO" : "INTER";
  j["time"] = time_;
  j["length"] = length_;
  j["pause"] = pause;
  // The widget pointers are checked so that a dump taken before Build gives false and empty text.
  j["closeBtn"] = closeBtn && closeBtn->activeSelf();
  j["skipBtn"] = skipBtn && skipBtn->activeSelf();
  j["endPic"] = endPic && endPic->activeSelf();
  j["textTime"] = textTime ? textTime->text : "";
  j["clipFrames"] = clip_.frameCount();
  return j.dump();
}

}  // namespace vireon
